#pragma once
// DPI arithmetic, free of Windows headers so it is tested natively.
// Lengths are designed at 96 DPI (100 %) and scaled to a window's DPI; the
// images come in a few drawn scales, of which a window takes the nearest.

namespace korvanel {

constexpr int kBaseDpi = 96;

// value (pixels at 96 DPI) at dpi, rounded half away from zero as MulDiv
// rounds. At 96 DPI, value itself.
constexpr int ScaleToDpi(int value, int dpi) {
    if (dpi == kBaseDpi) return value;
    const long long scaled = static_cast<long long>(value) * dpi;
    const long long half = kBaseDpi / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kBaseDpi : (scaled - half) / kBaseDpi);
}

// The scales the images are drawn at, in per cent.
constexpr int kImageScales[] = {100, 125, 150, 200};

// The drawn scale nearest to dpi (a tie takes the larger: a picture a little
// too big reads better than one too small). Below 96 DPI, 100.
constexpr int NearestImageScale(int dpi) {
    int best = kImageScales[0];
    for (const int percent : kImageScales) {
        const int distance = percent * kBaseDpi - dpi * 100;
        const int bestDistance = best * kBaseDpi - dpi * 100;
        const int a = distance < 0 ? -distance : distance;
        const int b = bestDistance < 0 ? -bestDistance : bestDistance;
        if (a <= b) best = percent;
    }
    return best;
}

// The resource id of an image at a drawn scale: the 100 % id plus 1000 for
// 125 %, 2000 for 150 % and 3000 for 200 % (res/resource.h). Any other
// percentage gets the 100 % id.
constexpr unsigned ScaledResourceId(unsigned id, int percent) {
    switch (percent) {
    case 125: return id + 1000;
    case 150: return id + 2000;
    case 200: return id + 3000;
    default: return id;
    }
}

// A length drawn at 100 % as it is in the image set of percent.
constexpr int ImageLength(int value, int percent) { return (value * percent + 50) / 100; }

}  // namespace korvanel
