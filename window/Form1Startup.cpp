// Building the main window and applying the settings file.

#include "transfer/SharedTransfer.h"
#include "transfer/TSockThread.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/ClientArea.h"
#include "window/FileBytes.h"
#include "window/FileMessages.h"
#include "window/Form1.h"
#include "window/toolkit/GeometryNow.h"
#include "window/toolkit/ImageList.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/Pictures.h"
#include "window/toolkit/RadioGroup.h"
#include "window/Settings.h"
#include "window/SharedSettings.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

// Far beyond any file a person writes by hand; a larger one is refused rather than read
// whole into memory at every start.
constexpr std::uintmax_t settingsSizeLimit = 1024 * 1024;

QString settingsFileOf(const QString& executable) {
    const std::string path = settingsPathFor(QFile::encodeName(executable).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A missing file is no error: every key then counts as absent. One that is there but
// cannot be read is reported, so the user learns why the settings did not apply.
ByteText readSettingsFile(const QString& path) {
    const std::string localPath = QFile::encodeName(path).toStdString();
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(localPath, sizeError);
    if (!sizeError && size > settingsSizeLimit)
        throw cannotOpenFile(path);
    FileRead read = readFileBytes(localPath);
    if (read.status == FileReadStatus::Ok)
        return std::move(read.bytes);
    const bool absent = read.status == FileReadStatus::CannotOpen &&
                        (read.errorNumber == ENOENT || read.errorNumber == ENOTDIR);
    if (!absent)
        throw cannotOpenFile(path);
    return {};
}

// Folding each list item once keeps a long history linear; comparing every new entry
// with the whole list would not be.
void addToHistory(QComboBox* combo, const std::vector<std::string>& urls) {
    QSet<QString> present;
    for (int i = 0; i < combo->count(); ++i)
        present.insert(combo->itemText(i).toCaseFolded());
    for (const std::string& url : urls) {
        const QString folded = toolkit::qs(url).toCaseFolded();
        if (present.contains(folded))
            continue;
        toolkit::insertItem(combo, 0, url);
        present.insert(folded);
    }
}

// Settings values are whole 32-bit numbers; Qt's geometry stays well inside that range.
int boundedCoordinate(std::int32_t value) {
    return static_cast<int>(std::clamp<std::int32_t>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Form1 = this;
    createComponents();
    bindEvents();
    buildWindow();
    toolkit::guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    // A run still going must not report to the window being torn down: its socket is closed so
    // a blocked call fails, its pending and later reports are dropped, and it is waited for.
    if (worker_) {
        closeActiveSocket();
        worker_->abandon();
        worker_->join();
        worker_.reset();
    }
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildWindow() {
    ImageList1->setBackgroundColor(pnlIcon->palette().color(QPalette::Window));
    ImageList1->draw(IdlePicture, imgIcon);
    // Lets the window manager hold the minimum height too, instead of fighting the resize rule.
    setMinimumHeight(pnlCommand->height() + StatusBar1->height() + menuBarHeight());
    setClientSize(512, 1);
    cboUrlChange(this);
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    const QString executable = QCoreApplication::applicationFilePath();
    // Without its own path the program has no settings file; a bare ".ini" in whatever
    // directory is current would be someone else's.
    const Settings settings = executable.isEmpty()
                                  ? Settings{}
                                  : parseSettings(readSettingsFile(settingsFileOf(executable)));

    addToHistory(cboUrl, settings.urls);

    rgrVersion->setTag(0);
    if (settings.proxy) {
        toolkit::setText(edtProxyUrl, *settings.proxy);
        rgrVersion->setTag(1);
    }
    if (settings.http09)
        rgrVersion->setTag(*settings.http09);

    const bool placed = settings.left || settings.top;
    QPoint position = pos();
    if (settings.left)
        position.setX(boundedCoordinate(*settings.left));
    if (settings.top)
        position.setY(boundedCoordinate(*settings.top));
    wantedWindowSize_ = QSize();
    if (settings.width)
        wantedWindowSize_.setWidth(boundedCoordinate(*settings.width));
    if (settings.height)
        wantedWindowSize_.setHeight(boundedCoordinate(*settings.height));
    if (settings.width || settings.height)
        applyWantedWindowSize();
    if (placed) {
        centreOnShow_ = false;
        move(position);
        keepOnSomeScreen();
    }

    if (settings.hideButtons)
        BHideClick(this);

    ExtraHeaders = settings.extraHeaders;
}

int TForm1::clientWidth() const {
    return client_->width();
}
int TForm1::clientHeight() const {
    return client_->height();
}

int TForm1::menuBarHeight() const {
    return menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
}

void TForm1::setClientSize(int width, int height) {
    resize(width, height + menuBarHeight());
    layOutWhileHidden();
}

void TForm1::setClientHeight(int height) {
    setClientSize(clientWidth(), height);
}

// On screen the main window's own layout places the client area below the menu bar; before
// the first show nothing does, yet the size rules must hold from construction on.
void TForm1::layOutWhileHidden() {
    if (isVisible())
        return;
    const int menuHeight = menuBarHeight();
    setGeometryNow(client_, QRect(0, menuHeight, width(), std::max(height() - menuHeight, 0)));
}

// The settings give the whole window, frame included, within the screen's free area. Until the
// window manager has framed the window its frame is unknown: the inside takes the size, and
// the frame comes off once known, so the window has the same size at start as after New.
void TForm1::applyWantedWindowSize() {
    const QSize frame = frameThickness();
    const QSize available = screen() ? screen()->availableGeometry().size()
                                     : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const auto inner = [](int wanted, int limit, int frameSize, int current) {
        return wanted < 0 ? current : std::max(std::min(wanted, limit) - frameSize, 1);
    };
    resize(inner(wantedWindowSize_.width(), available.width(), frame.width(), width()),
           inner(wantedWindowSize_.height(), available.height(), frame.height(), height()));
    layOutWhileHidden();
    if (!frame.isNull())
        wantedWindowSize_ = QSize();
}

// Asked of the window system itself: the widget's own copy of the frame lags behind until the
// window next moves.
QSize TForm1::frameThickness() const {
    const QWindow* window = windowHandle();
    const QMargins margins = window ? window->frameMargins() : QMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

// Watches the window's first appearance on screen, when the window manager has framed it.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool framedNow = watched == windowHandle() &&
                           (event->type() == QEvent::Expose || event->type() == QEvent::Move);
    if (framedNow && wantedWindowSize_ != QSize() && !frameThickness().isNull()) {
        // One centred on the screen, with or without the frame, stays centred as it comes off.
        const QMargins margins = windowHandle()->frameMargins();
        const QPoint middle = screen() ? screen()->availableGeometry().center() : QPoint();
        const auto near = [&](const QRect& rect) {
            return (rect.center() - middle).manhattanLength() <= 2;
        };
        const bool centred = near(geometry()) || near(geometry().marginsAdded(margins));
        applyWantedWindowSize();
        if (centred) {
            QRect frame = geometry().marginsAdded(margins);
            frame.moveCenter(middle);
            move(frame.topLeft());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A window placed wholly off every screen (a monitor since removed, a mistyped number) could
// never be reached; it is moved just inside the primary screen instead.
void TForm1::keepOnSomeScreen() {
    const QRect frame = frameGeometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool seen = std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return screen->availableGeometry().intersects(frame);
    });
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (seen || !primary)
        return;
    const QRect area = primary->availableGeometry();
    const int x =
        std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y =
        std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    move(x, y);
}

void TForm1::showEvent(QShowEvent* event) {
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    if (centreOnShow_ && !event->spontaneous()) {
        centreOnShow_ = false;
        if (const QScreen* shownOn = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shownOn->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    toolkit::guarded([this] { FormClose(this); });
    QMainWindow::closeEvent(event);
}

// Enter activates the default button unless the focused control took the key itself.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnExec->isEnabled()) {
        toolkit::guarded([this] { btnExecClick(btnExec); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}
