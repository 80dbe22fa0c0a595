// SPDX-License-Identifier: MIT
#include "transfer/TSockThread.h"

#include "request/SharedTarget.h"
#include "transfer/SharedTransfer.h"
#include "window/Form1.h"
#include "window/SharedSettings.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

// The window has gone: nothing is left to report to.
struct Abandoned {};

constexpr std::uint16_t SocketLibraryVersion = 0x0101;

std::size_t& answerLimitInForce() {
    static std::size_t limit = AnswerLimit;
    return limit;
}

std::size_t& answerMemoryInForce() {
    static std::size_t bytes = SIZE_MAX;
    return bytes;
}

// Panel 1 shows either a fixed text or a value of the run.
enum class DetailSource { Fixed, RequestLine, Host, Target };

struct StageTexts {
    QString state;
    QString detail;
    DetailSource source = DetailSource::Fixed;
};

// The two status texts of each stage; any other code shows nothing.
StageTexts stageTexts(std::int32_t code) {
    const QString error = QStringLiteral("エラー");
    switch (static_cast<RunStage>(code)) {
    case RunStage::Start:
        return {QStringLiteral("開始"), {}, DetailSource::RequestLine};
    case RunStage::StartupFailed:
        return {error, QStringLiteral("WinSock初期化失敗")};
    case RunStage::SocketFailed:
        return {error, QStringLiteral("Socket作成失敗")};
    case RunStage::LookupFailed:
        return {error, QStringLiteral("ホストアドレス取得失敗")};
    case RunStage::Connecting:
        return {QStringLiteral("接続"), {}, DetailSource::Host};
    case RunStage::BindFailed:
        return {error, QStringLiteral("bind失敗")};
    case RunStage::ConnectFailed:
        return {error, QStringLiteral("サーバへの接続失敗")};
    case RunStage::Request:
        return {QStringLiteral("要求"), {}, DetailSource::RequestLine};
    case RunStage::SendFailed:
        return {error, QStringLiteral("サーバへの送信失敗")};
    case RunStage::Receiving:
        return {QStringLiteral("取得"), {}, DetailSource::Target};
    case RunStage::Cancelled:
        return {QStringLiteral("中止"), QStringLiteral("サーバからの受信中断")};
    case RunStage::ReceiveFailed:
        return {error, QStringLiteral("サーバからの受信失敗")};
    case RunStage::Done:
        return {QStringLiteral("完了"), {}};
    case RunStage::AnswerTooLarge:
        return {error, QStringLiteral("受信データ量が上限を超過")};
    case RunStage::OutOfMemory:
        return {error, QStringLiteral("メモリ不足")};
    case RunStage::UnexpectedFailure:
        return {error, QStringLiteral("内部処理失敗")};
    }
    return {};
}

} // namespace

TSockThread::TSockThread(bool createSuspended)
    : form_(Form1), host_(ServerHost), port_(ServerPort), target_(RequestTarget),
      withRequestLine_(!form_->edtRequest->text().isEmpty()), answerLimit_(answerLimitInForce()),
      answerMemory_(answerMemoryInForce()), thread_([this] { Execute(); }) {
    // Until the body stores its own socket, a cancel must not reach an earlier run's handle.
    ActiveSocket = InvalidSocket;
    thread_.setOnTerminate(
        [form = form_] { toolkit::guarded([form] { form->TSockThreadTerminate(nullptr); }); });
    if (!createSuspended)
        thread_.start();
}

void TSockThread::setAnswerLimit(std::size_t bytes) {
    answerLimitInForce() = bytes;
}

void TSockThread::setAnswerMemory(std::size_t bytes) {
    answerMemoryInForce() = bytes;
}

void TSockThread::Execute() {
    try {
        transfer();
    } catch (const Abandoned&) {
        // Nobody is left to tell: only the connection is let go.
        sockets::close(socket_);
        if (libraryStarted_)
            sockets::cleanup();
    } catch (const std::bad_alloc&) {
        failUnexpectedly(RunStage::OutOfMemory);
    } catch (const std::length_error&) {
        failUnexpectedly(RunStage::OutOfMemory);
    } catch (...) {
        failUnexpectedly(RunStage::UnexpectedFailure);
    }
}

// A failure no step foresees still ends the run with the texts of its outcome, and the
// connection closed like after any failure.
void TSockThread::failUnexpectedly(RunStage stage) {
    sockets::shutdown(socket_, sockets::ShutdownBoth);
    sockets::close(socket_);
    if (libraryStarted_)
        sockets::cleanup();
    try {
        report(stage);
    } catch (...) {
        // The window has gone, or cannot even show this: its end-of-run handler still runs.
    }
}

void TSockThread::transfer() {
    report(RunStage::Start);
    // The last answer goes first: its memory is given back here, not on the window's thread.
    ResultText.reset();
    ResultText = std::make_shared<TextStore>();
    libraryStarted_ = true;
    if (sockets::startup(SocketLibraryVersion) != 0) {
        report(RunStage::StartupFailed);
        return exitC();
    }
    socket_ = sockets::createStream();
    ActiveSocket = socket_;
    if (socket_ == InvalidSocket) {
        report(RunStage::SocketFailed);
        return exitC();
    }
    // A cancel made before the socket existed had nothing to close: it ends the run here.
    onWindow(&TSockThread::CheckCancel);
    if (Stage != 0) {
        report(RunStage::Cancelled);
        return exitB();
    }

    sockets::Ipv4Address address = sockets::parseDottedAddress(host_);
    if (address == sockets::NoAddress) {
        const std::optional<sockets::Ipv4Address> found = sockets::lookupHost(host_);
        if (!found) {
            report(RunStage::LookupFailed);
            return exitB();
        }
        address = *found;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = sockets::hostToNetwork16(port_);
    remote.sin_addr.s_addr = address;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;
    local.sin_addr.s_addr = 0;

    if (sockets::bind(socket_, local) == sockets::SocketError) {
        report(RunStage::BindFailed);
        return exitB();
    }
    report(RunStage::Connecting);
    if (sockets::connect(socket_, remote) == sockets::SocketError) {
        report(RunStage::ConnectFailed);
        return exitB();
    }
    report(RunStage::Request);
    onWindow(&TSockThread::MakeRequest);
    if (!sendRequest()) {
        report(RunStage::SendFailed);
        return exitA();
    }
    report(RunStage::Receiving);
    for (;;) {
        const int received = sockets::receive(socket_, RecvBuf.data(), RecvBuf.size());
        if (received == sockets::SocketError) {
            onWindow(&TSockThread::CheckCancel);
            if (Stage != 0) {
                report(RunStage::Cancelled);
                return exitC(); // the cancel has closed the socket already
            }
            report(RunStage::ReceiveFailed);
            return exitA();
        }
        if (received == 0) {
            report(RunStage::Done);
            return exitA();
        }
        // Beyond the limit nothing more is taken: the run ends with the bytes that fit.
        const auto arrived = static_cast<std::size_t>(received);
        chunkLength_ = std::min(arrived, answerLimit_ - ResultText->size());
        if (chunkLength_ > answerMemory_ - ResultText->size())
            throw std::bad_alloc();
        // Zero bytes are part of the answer too (an image body, say): keep every byte. When
        // memory runs out the store stays as it was, and the run ends with all that came.
        ResultText->append(std::string_view(RecvBuf.data(), chunkLength_));
        if (chunkLength_ > 0)
            onWindow(&TSockThread::ShowChunk);
        if (chunkLength_ < arrived) {
            report(RunStage::AnswerTooLarge);
            return exitA();
        }
    }
}

// The system may take fewer bytes than offered; the rest follows until all is sent.
bool TSockThread::sendRequest() {
    std::size_t sent = 0;
    while (sent < SendText.size()) {
        const int count = sockets::send(socket_, SendText.data() + sent, SendText.size() - sent);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

void TSockThread::exitA() {
    sockets::shutdown(socket_, sockets::ShutdownBoth);
    sockets::close(socket_);
    sockets::cleanup();
}

void TSockThread::exitB() {
    sockets::close(socket_);
    sockets::cleanup();
}

void TSockThread::exitC() {
    sockets::cleanup();
}

void TSockThread::report(RunStage stage) {
    Stage = static_cast<std::int32_t>(stage);
    onWindow(&TSockThread::ShowStage);
}

void TSockThread::onWindow(void (TSockThread::*operation)()) {
    if (!thread_.Synchronize([this, operation] { (this->*operation)(); }))
        throw Abandoned{};
}

void TSockThread::ShowStage() {
    const StageTexts texts = stageTexts(Stage);
    QString detail = texts.detail;
    switch (texts.source) {
    case DetailSource::RequestLine:
        detail = toolkit::qs(requestLine());
        break;
    case DetailSource::Host:
        detail = toolkit::qs(host_);
        break;
    case DetailSource::Target:
        detail = toolkit::qs(target_);
        break;
    case DetailSource::Fixed:
        break;
    }
    form_->StatusBar1->panel(0)->setText(texts.state);
    form_->StatusBar1->panel(1)->setText(detail);
    // Shown now, even when the window's thread does not get back to its event loop soon.
    form_->repaint();
}

// The run's own target, with the method and version chosen now.
ByteText TSockThread::requestLine() const {
    return form_->requestLineFor(target_, withRequestLine_);
}

void TSockThread::MakeRequest() {
    SendText = requestLine();
    SendText += "\r\n";
    if (form_->rgrVersion->itemIndex() != 0)
        SendText += ExtraHeaders;
    SendText += "\r\n";
}

void TSockThread::CheckCancel() {
    Stage = form_->btnCancel->isEnabled() ? 0 : 1;
}

// The chunk is in the store already, its lines indexed: the view only learns the new size.
void TSockThread::ShowChunk() {
    form_->redResult->streamTo(ResultText, ResultText->size());
}
