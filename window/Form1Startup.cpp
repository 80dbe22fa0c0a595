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
    if (settings.width)
        setWindowSize(boundedCoordinate(*settings.width), frameGeometry().height());
    if (settings.height)
        setWindowSize(frameGeometry().width(), boundedCoordinate(*settings.height));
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

// The size of the whole window, frame included where the frame is known (once shown).
void TForm1::setWindowSize(int width, int height) {
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::max(width - frame.width(), 1), std::max(height - frame.height(), 1));
    layOutWhileHidden();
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
