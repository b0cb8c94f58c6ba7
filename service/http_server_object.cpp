/*
 * Wires the HTTP receiver to the main window. The receiver thread creates and runs the listening
 * server, whose on_queued callback sets an auto-reset event. The dispatcher thread wakes on that
 * event, pops one body per pass, decodes it and sends it synchronously to the main window. The
 * current receiver is published through an atomic pointer that any thread may read, while only
 * Listen sets its owning pointer. A process-wide registry calls Shutdown at exit on every instance
 * still registered.
 */
#include "service/http_server_object.hpp"

#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <vector>

#include <json/json.h>

#include "log/write_log.hpp"
#include "service/alert_record.hpp"
#include "service/message_decoder.hpp"
#include "service/new_alert_message.hpp"
#include "service/text_win.hpp"

namespace korvanel {

namespace {

// Live services, stopped before the process's static objects go away (the
// worker threads use the log, Asio's and JsonCpp's statics). Never destroyed
// itself, for the same reason.
struct LiveServices {
    std::mutex lock;
    std::vector<CHttpServerObject*> services;
    // Set once, so std::atexit receives ShutdownAtExit a single time however many services
    // register.
    bool hooked = false;
};
LiveServices& Live() {
    static LiveServices* live = new LiveServices;
    return *live;
}

void ShutdownAtExit() {
    std::vector<CHttpServerObject*> services;
    {
        const std::lock_guard<std::mutex> hold(Live().lock);
        // Copied under the lock so that each Shutdown, which may wait up to 500 ms per thread,
        // runs without holding it.
        services = Live().services;
    }
    for (CHttpServerObject* service : services) service->Shutdown(500);
}

void Register(CHttpServerObject* service) {
    // JsonCpp's shared null value is made on first use; make it now so that
    // it outlives the exit hook registered below.
    (void)Json::Value::nullSingleton();
    const std::lock_guard<std::mutex> hold(Live().lock);
    Live().services.push_back(service);
    if (!Live().hooked) {
        Live().hooked = true;
        std::atexit(ShutdownAtExit);
    }
}

void Unregister(CHttpServerObject* service) {
    const std::lock_guard<std::mutex> hold(Live().lock);
    auto& all = Live().services;
    // Erase-remove drops every entry equal to this pointer and does nothing when it is absent.
    all.erase(std::remove(all.begin(), all.end(), service), all.end());
}

// A null text converts as the empty text.
std::wstring Widen(const char* text) { return MultiByteToWide(CP_ACP, text ? text : ""); }

// The receiver's refusals and cut-off requests, for the administrator.
void LogReceiverEvent(std::string_view line) { WriteLogText(MultiByteToWide(CP_ACP, std::string(line))); }

}  // namespace

// Members initialise in declaration order, so the auto-reset event exists before either thread or
// the receiver callback can use it.
CHttpServerObject::CHttpServerObject(HWND hMainWnd, ServiceOptions options)
    : m_hQueued(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_hMainWnd(hMainWnd),
      m_options(std::move(options)) {
    WriteLog(L"CHttpServerObject");
    Register(this);
    // Without the port the notifier still starts; the receiver thread keeps
    // trying in the background.
    Listen(/*firstAttempt=*/true);

    CHttpServerThread::Steps steps;
    // While this returns null, the receiver thread calls listen again every listenRetryMs.
    steps.receiver = [this] { return Receiver(); };
    steps.listen = [this] { return Listen(/*firstAttempt=*/false); };
    steps.runOnce = [this](http::ph_http_server& receiver) { return RunReceiverOnce(receiver); };
    steps.listenRetryMs = m_options.listenRetryMs;
    steps.loopRestartMs = m_options.loopRestartMs;
    m_pHttpServerThread = std::make_unique<CHttpServerThread>(this, std::move(steps));
    // Clears the pause request and sets the wake event, so a thread waiting for a change goes on
    // to its work.
    m_pHttpServerThread->SetPause(false);
    m_pGetCommandThread =
        std::make_unique<CGetCommandThread>(this, [this] { return GetCommand(); }, m_hQueued.Get());
    m_pGetCommandThread->SetPause(false);
}

CHttpServerObject::~CHttpServerObject() {
    // INFINITE: the destructor returns only after both threads have ended or been abandoned.
    Shutdown(INFINITE);
    Unregister(this);
}

bool CHttpServerObject::Listen(bool firstAttempt) {
    try {
        auto receiver = std::make_unique<http::ph_http_server>(m_options.port, m_options.limits,
                                                               m_options.policy, LogReceiverEvent);
        // Captures the raw handle rather than this, so the callback only sets the event.
        receiver->on_queued([queued = m_hQueued.Get()] { SetEvent(queued); });
        // The owner is set before the pointer is published, so other threads only ever see a fully
        // built receiver.
        m_receiver = std::move(receiver);
        m_pHttpServer.store(m_receiver.get());
        // Only a success that follows a failure is logged; a first-time success writes nothing.
        if (m_bListenFailed) {
            WriteLog(L"HTTP receiver now listening on port %ls",
                     Widen(m_options.port.c_str()).c_str());
        }
        return true;
    } catch (const std::exception& e) {
        // Logs a failure in the constructor, or the first one on the thread; later retries stay
        // silent until the success line.
        if (firstAttempt || !m_bListenFailed) {
            WriteLog(L"HTTP receiver could not listen on port %ls: %ls; retrying every %lu ms",
                     Widen(m_options.port.c_str()).c_str(), Widen(e.what()).c_str(),
                     static_cast<unsigned long>(m_options.listenRetryMs));
        }
        m_bListenFailed = true;
        return false;
    }
}

bool CHttpServerObject::RunReceiverOnce(http::ph_http_server& receiver) {
    try {
        // Returning true ends the receiver thread, which treats a finished loop as stopped.
        receiver.run();
        return true;
    } catch (const std::exception& e) {
        WriteLog(L"HTTP receiver event loop failed: %ls; running it again", Widen(e.what()).c_str());
    } catch (...) {
        WriteLog(L"HTTP receiver event loop failed; running it again");
    }
    // False makes the receiver thread sleep loopRestartMs and then run the loop again.
    return false;
}

void CHttpServerObject::Shutdown(DWORD waitMs) {
    // Stop requests go out before the receiver is stopped, so the thread cannot start a new run
    // after stop().
    for (CThread* thread : {static_cast<CThread*>(m_pHttpServerThread.get()),
                            static_cast<CThread*>(m_pGetCommandThread.get())}) {
        if (thread) thread->RequestStop();
    }
    // After the stop request: a receiver published later is never run.
    if (http::ph_http_server* receiver = m_pHttpServer.load()) receiver->stop();

    // Each wait gets its own waitMs, so the whole call may take up to twice waitMs.
    const bool receiverDone = !m_pHttpServerThread || m_pHttpServerThread->WaitFinished(waitMs);
    const bool dispatcherDone = !m_pGetCommandThread || m_pGetCommandThread->WaitFinished(waitMs);
    if (!receiverDone || !dispatcherDone) {
        // Abandon rather than free anything a running thread may still touch.
        (void)m_pHttpServerThread.release();
        (void)m_pGetCommandThread.release();
        (void)m_receiver.release();
        (void)m_hQueued.Release();
    }
}

unsigned short CHttpServerObject::ListeningPort() const {
    const http::ph_http_server* receiver = m_pHttpServer.load();
    // Zero while nothing listens.
    return receiver ? receiver->port() : 0;
}

bool CHttpServerObject::ThreadsFinished() const {
    // A thread that was never created counts as finished.
    return (!m_pHttpServerThread || m_pHttpServerThread->IsFinished()) &&
           (!m_pGetCommandThread || m_pGetCommandThread->IsFinished());
}

bool CHttpServerObject::GetCommand() {
    http::ph_http_server* receiver = m_pHttpServer.load();
    // Without a receiver there is nothing to take, so the dispatcher sleeps until the event is set
    // again.
    if (receiver == nullptr) return false;
    const std::string body = receiver->pop_message();
    // An empty body means the queue was empty.
    if (body.empty()) return false;

    const DecodedMessage message = DecodeMessage(body);
    if (message.kind == DecodedMessage::Kind::NotJson) {
        WriteLog(L"Json::Reader parse fail");
        // True even for a dropped body: it was taken off the queue, so the dispatcher looks again
        // without waiting.
        return true;
    }

    // Both the debugger and the log receive the document cut at its first zero byte.
    const std::string debugLine = "Http Msg is " + Utf8ToAnsi(message.document);
    OutputDebugStringA(debugLine.c_str());
    WriteLogText(MultiByteToWide(CP_OEMCP, debugLine));

    if (message.kind == DecodedMessage::Kind::BadMember) {
        WriteLog(L"Http Msg dropped: member \"%ls\" is a number, array or object, not text",
                 Widen(message.badMember.c_str()).c_str());
        return true;
    }
    // A message whose MsgType is not Notification is taken off the queue but not shown.
    if (message.kind != DecodedMessage::Kind::Notification) return true;

    AlertRecord record;
    record.Title = Utf8ToWide(message.title);
    record.Info = Utf8ToWide(message.info);
    record.Link = Utf8ToWide(message.link);
    // Both flags follow the converted texts: a title that converts to nothing gives HasTitle 0.
    record.HasTitle = record.Title.empty() ? 0 : 1;
    record.HasLink = record.Link.empty() ? 0 : 1;
    // A missing or empty FunctionGuid gets a fresh GUID, written without its braces by
    // GuidToString.
    if (message.functionGuid.empty()) {
        GUID guid{};
        const HRESULT made = CoCreateGuid(&guid);
        if (FAILED(made)) {
            // The alert still goes out, under the zero GUID.
            WriteLog(L"No GUID could be made for the alert (error 0x%08lx); it is shown with a zero GUID",
                     static_cast<unsigned long>(made));
            guid = GUID{};
        }
        record.FunctionGuid = GuidToString(guid);
    } else {
        record.FunctionGuid = message.functionGuid;
    }
    // SendMessageW's result says nothing here (the window returns 0 either
    // way): a send to a window that is gone is the loss worth a log line.
    if (!IsWindow(m_hMainWnd)) {
        WriteLog(L"The alert could not be handed to the main window: the window is gone");
        return true;
    }
    // Cleared so that a nonzero value afterwards comes from the send.
    SetLastError(ERROR_SUCCESS);
    // The record lives on this stack, and SendMessageW returns only after the main window has
    // handled the message.
    SendMessageW(m_hMainWnd, WM_NEW_ALERT, 0, reinterpret_cast<LPARAM>(&record));
    const DWORD sendError = GetLastError();
    // Logged only when the send set an error and the window has gone since the check above.
    if (sendError != ERROR_SUCCESS && !IsWindow(m_hMainWnd)) {
        WriteLog(L"The alert could not be handed to the main window (error %lu)",
                 static_cast<unsigned long>(sendError));
    }
    return true;
}

}  // namespace korvanel
