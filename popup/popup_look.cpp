/*
 * Maps a system LANGID to one of four constant rows of popup texts and faces. The primary language
 * chooses between English and the Chinese rows, and the sublanguage then chooses among those
 * Chinese rows.
 */
#include "popup/popup_look.hpp"

namespace korvanel {

namespace {

constexpr unsigned kChinese = 0x04;
constexpr unsigned kSimplified = 0x02;
constexpr unsigned kTraditional = 0x01;

constexpr PopupLook kEnglish{
    .heading = L"Message Alerts",
    .headingFace = L"Arial",
    .headingHeight = 18,
    .textFace = L"Arial",
    .linkFace = L"Arial",
    .linkText = L"Click to enter",
    .linkWidth = 80,
};
constexpr PopupLook kChineseSimplified{
    .heading = L"\x6D88\x606F\x63D0\x9192",  // 消息提醒
    .headingFace = L"\x9ED1\x4F53",          // 黑体
    .headingHeight = 20,
    .textFace = L"\x5B8B\x4F53",  // 宋体
    .linkFace = L"\x5B8B\x4F53",
    .linkText = L"\x70B9\x51FB\x8FDB\x5165",  // 点击进入
    .linkWidth = 50,
};
// No heading of its own: the template's empty text and the system font stay.
constexpr PopupLook kChineseTraditional{
    .heading = nullptr,
    .headingFace = nullptr,
    .headingHeight = 0,
    .textFace = L"\x5B8B\x9AD4",  // 宋體
    .linkFace = L"\x5B8B\x9AD4",
    .linkText = L"\x9EDE\x64CA\x9032\x5165",  // 點擊進入
    .linkWidth = 80,
};
// Every member is value-initialised: null texts and faces and zero sizes, so the popup keeps its
// template heading, uses the system font and shows no link label.
constexpr PopupLook kOtherChinese{};

}  // namespace

const PopupLook& PopupLookFor(unsigned short language) {
    // For example, 0x0804 gives primary 0x004 and sub 2 (0x0804 >> 10), so Simplified; 0x0404
    // gives sub 1, so Traditional.
    const unsigned primary = language & 0x3FFu;
    const unsigned sub = static_cast<unsigned>(language) >> 10;
    if (primary != kChinese) return kEnglish;
    if (sub == kSimplified) return kChineseSimplified;
    if (sub == kTraditional) return kChineseTraditional;
    return kOtherChinese;
}

}  // namespace korvanel
