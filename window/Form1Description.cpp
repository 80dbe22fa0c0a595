// SPDX-License-Identifier: MIT
// The form description of TForm1: every control, menu and component with its place,
// text and first state, and the table of event bindings with the window events that reach
// handlers.

#include "window/FileMessages.h"
#include "window/Form1.h"
#include "window/Pictures.h"
#include "window/ReadOnlyFile.h"
#include "window/toolkit/ByteView.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/ClientArea.h"
#include "window/toolkit/FileDialog.h"
#include "window/toolkit/FontColourDialog.h"
#include "window/toolkit/Fonts.h"
#include "window/toolkit/ImageList.h"
#include "window/toolkit/ListRowHeight.h"
#include "window/toolkit/MenuKeyboard.h"
#include "window/toolkit/OneLineEdit.h"
#include "window/toolkit/PanelStatusBar.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace {

// The save dialog's refusal: a read-only file is not to be replaced.
std::optional<QString> refuseReadOnlyFile(const QString& file) {
    if (!isReadOnlyFile(QFile::encodeName(file).toStdString()))
        return std::nullopt;
    return readOnlyFileMessage(file);
}

template <typename W> W* place(W* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLineEdit* display(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    toolkit::makeOneLineEdit(edit);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFocusPolicy(Qt::ClickFocus); // no tab stop
    edit->setTextMargins(0, 0, 0, 0);
    // Transparent through the palette, not a style sheet, so a chosen background colour shows.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
    return edit;
}

// The gothic standing in for the form's font runs a pixel wider in places: a caption label
// takes at least its text's width, so no stroke is cut.
ClickLabel* caption(const QString& text, QWidget* parent, int left, int top, int width,
                    int height) {
    auto* label = new ClickLabel(text, parent);
    label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
    return label;
}

QAction* item(QMenu* menu, const QString& caption) {
    return menu->addAction(caption);
}

QAction* editShortcut(QAction* action, const QKeySequence& keys) {
    // Shown in the menu; the keys themselves are dispatched by the editing commands.
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

QAction* radioItem(QActionGroup* group, QMenu* menu, const QString& caption, bool checked) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

QAction* checkItem(QMenu* menu, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    return action;
}

// Shown as "すべてのﾌｧｲﾙ (*.*)"; the pattern actually used is "*", since "*.*" would hide
// files without a dot here.
const QString allFilesFilter = QStringLiteral("すべてのﾌｧｲﾙ (*.*) (*)");

} // namespace

TForm1* Form1 = nullptr;

void TForm1::createComponents() {
    setWindowTitle(QStringLiteral("Vostrelline"));
    setFont(fonts::windowFont());
    client_ = new ClientArea(this);
    setCentralWidget(client_);
    // Text colours come from the palette, so a dark desktop theme gives light text; the
    // form's black is the light palettes' own.
    const QFont fixedFont = fonts::fixedPitchFont();

    pnlTerminal = place(new ResizePanel(client_), 8, 0, 417, 217);
    pnlCommand = place(new QFrame(client_), 432, 0, 73, 225);
    StatusBar1 = place(
        new PanelStatusBar({50, 0}, {QStringLiteral("状態"), QStringLiteral("詳細")}, client_), 0,
        259, 512, 17);
    client_->dockBottom(StatusBar1);

    cboUrl = place(new QComboBox(pnlTerminal), 0, 8, 417, 20);
    cboUrl->setEditable(true);
    cboUrl->setInsertPolicy(QComboBox::NoInsert);
    cboUrl->setCompleter(nullptr); // the text is taken as typed, never completed from the list
    toolkit::makeOneLineEdit(cboUrl->lineEdit());
    cboUrl->lineEdit()->setPlaceholderText(QStringLiteral("URLを入力してください。"));
    cboUrl->setToolTip(QStringLiteral("URLを入力してください。"));
    cboUrl->setFont(fixedFont);
    setListRowHeight(cboUrl, 12);
    cboUrl->setAccessibleName(QStringLiteral("URL"));
    cboUrl->lineEdit()->setAccessibleName(QStringLiteral("URL"));

    edtProxyUrl = place(new QLineEdit(pnlTerminal), 0, 8, 417, 20);
    toolkit::makeOneLineEdit(edtProxyUrl);
    edtProxyUrl->setPlaceholderText(QStringLiteral("プロクシサーバ：ポートを入力してください。"));
    edtProxyUrl->setToolTip(QStringLiteral("プロクシサーバ：ポートを入力してください。"));
    edtProxyUrl->setFont(fixedFont);
    edtProxyUrl->setAccessibleName(QStringLiteral("プロクシサーバ：ポート"));
    edtProxyUrl->hide();

    // The form's 12 pixels are the line height of "ＭＳ ゴシック"; the gothic standing in for it
    // needs its own, or the displays cut "_" and the descenders.
    const int displayHeight = std::max(12, QFontMetrics(fixedFont).height());

    lblServer = caption(QStringLiteral("サーバ"), pnlTerminal, 0, 40, 41, 12);
    lblProxy = caption(QStringLiteral("プロクシ"), pnlTerminal, 0, 40, 44, 12);
    lblProxy->hide();
    edtServer = place(display(pnlTerminal), 48, 40, 321, displayHeight);
    edtServer->setFont(fixedFont);
    edtProxy = place(display(pnlTerminal), 48, 40, 321, displayHeight);
    edtProxy->setFont(fixedFont);
    edtProxy->hide();
    lblRequest = caption(QStringLiteral("コマンド"), pnlTerminal, 0, 56, 39, 12);
    edtRequest = place(display(pnlTerminal), 48, 56, 321, displayHeight);
    edtRequest->setFont(fixedFont);
    // Screen readers name each line after the caption beside it.
    lblServer->setBuddy(edtServer);
    lblProxy->setBuddy(edtProxy);
    lblRequest->setBuddy(edtRequest);

    pnlIcon = place(new QFrame(pnlTerminal), 379, 36, 36, 36);
    pnlIcon->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlIcon->setLineWidth(1);
    pnlIcon->setAutoFillBackground(true);
    imgIcon = place(new ClickLabel(pnlIcon), 2, 2, 32, 32);
    imgIcon->setAlignment(Qt::AlignCenter);
    imgIcon->presentAsButton();
    imgIcon->setAccessibleName(QStringLiteral("実行/中止"));

    // Never wraps; Tab is typed into it.
    redResult = place(new ByteView(pnlTerminal), 0, 80, 417, 137);
    redResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redResult->setFocusPolicy(Qt::ClickFocus); // no tab stop
    redResult->setFont(fixedFont);
    redResult->setAccessibleName(QStringLiteral("応答"));
    redResult->setContextMenuPolicy(Qt::CustomContextMenu);

    btnExec = place(new QPushButton(QStringLiteral("実行(&X)"), pnlCommand), 0, 8, 73, 25);
    btnExec->setEnabled(false);
    btnExec->setDefault(true);
    btnExec->setAccessibleName(QStringLiteral("実行"));
    btnCancel = place(new QPushButton(QStringLiteral("中止(&A)"), pnlCommand), 0, 40, 73, 25);
    btnCancel->setEnabled(false);
    btnCancel->setAccessibleName(QStringLiteral("中止"));
    rgrRequest = place(new RadioGroup(QStringLiteral("ﾘｸｴｽﾄ(&R)"),
                                      {QStringLiteral("GET"), QStringLiteral("HEAD")}, pnlCommand),
                       0, 80, 73, 65);
    rgrRequest->setItemIndex(1);
    rgrRequest->setAccessibleName(QStringLiteral("ﾘｸｴｽﾄ"));
    rgrVersion = place(new RadioGroup(QStringLiteral("ﾊﾞｰｼﾞｮﾝ(&V)"),
                                      {QStringLiteral("0.9"), QStringLiteral("1.0")}, pnlCommand),
                       0, 152, 73, 65);
    rgrVersion->setItemIndex(1);
    rgrVersion->setAccessibleName(QStringLiteral("ﾊﾞｰｼﾞｮﾝ"));

    // Tab order within each panel, panels in order.
    setTabOrder(cboUrl, edtProxyUrl);
    setTabOrder(edtProxyUrl, btnExec);
    setTabOrder(btnExec, btnCancel);
    setTabOrder(btnCancel, rgrRequest);
    setTabOrder(rgrRequest, rgrVersion);

    // Main menu.
    MainMenu1 = menuBar();
    File1 = MainMenu1->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    New1 = item(File1, QStringLiteral("新規作成(&N)"));
    Open1 = item(File1, QStringLiteral("開く(&O)..."));
    Save1 = item(File1, QStringLiteral("上書き保存(&S)"));
    SaveAs1 = item(File1, QStringLiteral("名前をつけて保存(&A)..."));
    FN0 = File1->addSeparator();
    Exit1 = item(File1, QStringLiteral("終了(&X)"));

    Edit1 = MainMenu1->addMenu(QStringLiteral("編集(&E)"));
    Undo1 = editShortcut(item(Edit1, QStringLiteral("元に戻す(&U)")),
                         QKeySequence(Qt::CTRL | Qt::Key_Z));
    EN0 = Edit1->addSeparator();
    Cut1 = editShortcut(item(Edit1, QStringLiteral("切り取り(&T)")),
                        QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 =
        editShortcut(item(Edit1, QStringLiteral("ｺﾋﾟｰ(&C)")), QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = editShortcut(item(Edit1, QStringLiteral("貼り付け(&P)")),
                          QKeySequence(Qt::CTRL | Qt::Key_V));
    Del1 = item(Edit1, QStringLiteral("削除(&D)"));
    EN1 = Edit1->addSeparator();
    SelectAll1 = editShortcut(item(Edit1, QStringLiteral("すべて選択(&A)")),
                              QKeySequence(Qt::CTRL | Qt::Key_A));

    Option1 = MainMenu1->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    BHide = checkItem(Option1, QStringLiteral("ﾎﾞﾀﾝを隠す(&B)"));
    ON0 = Option1->addSeparator();
    mnuRequest = Option1->addMenu(QStringLiteral("ﾘｸｴｽﾄﾀｲﾌﾟ(&R)"));
    auto* requestGroup = new QActionGroup(this);
    mnuGet = radioItem(requestGroup, mnuRequest, QStringLiteral("GET"), false);
    mnuHead = radioItem(requestGroup, mnuRequest, QStringLiteral("HEAD"), true);
    mnuVersion = Option1->addMenu(QStringLiteral("ﾘｸｴｽﾄﾊﾞｰｼﾞｮﾝ(&V)"));
    auto* versionGroup = new QActionGroup(this);
    mnu09 = radioItem(versionGroup, mnuVersion, QStringLiteral("0.9"), false);
    mnu10 = radioItem(versionGroup, mnuVersion, QStringLiteral("1.0"), true);
    ON1 = Option1->addSeparator();
    Proxy = checkItem(Option1, QStringLiteral("ﾌﾟﾛｸｼ(&P)"));
    ON2 = Option1->addSeparator();
    Font1 = item(Option1, QStringLiteral("ﾌｫﾝﾄ(&F)..."));
    Color1 = item(Option1, QStringLiteral("ｶﾗｰ(&C)..."));

    Help1 = MainMenu1->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    Contents1 = item(Help1, QStringLiteral("目次(&C)"));
    Contents1->setEnabled(false);
    SearchforHelpOn1 = item(Help1, QStringLiteral("ﾄﾋﾟｯｸの検索(&S)..."));
    SearchforHelpOn1->setEnabled(false);
    HN0 = Help1->addSeparator();
    About1 = item(Help1, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));

    // Pop-up menu of the result view.
    PopupMenu1 = new QMenu(this);
    Open2 = item(PopupMenu1, QStringLiteral("実行(&O)"));
    PN0 = PopupMenu1->addSeparator();
    Undo2 = item(PopupMenu1, QStringLiteral("元に戻す(&U)"));
    PN1 = PopupMenu1->addSeparator();
    Cut2 = item(PopupMenu1, QStringLiteral("切り取り(&T)"));
    Copy2 = item(PopupMenu1, QStringLiteral("ｺﾋﾟｰ(&C)"));
    Paste2 = item(PopupMenu1, QStringLiteral("貼り付け(&P)"));
    Del2 = item(PopupMenu1, QStringLiteral("削除(&D)"));
    PN2 = PopupMenu1->addSeparator();
    SelectAll2 = item(PopupMenu1, QStringLiteral("すべてを選択(&A)"));

    // The font and colour dialogs keep their last value between uses, so they live as long as
    // the window. The file dialogs hold their setup: each showing is a fresh copy of one,
    // starting from a file name the form keeps.
    OpenDialog1 = new FileDialog(this);
    OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
    OpenDialog1->setNameFilter(allFilesFilter);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    SaveDialog1 = new FileDialog(this);
    SaveDialog1->setOption(QFileDialog::HideNameFilterDetails);
    SaveDialog1->setNameFilter(allFilesFilter);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setRefusal(refuseReadOnlyFile);
    FontDialog1 = new FontColourDialog(fonts::fixedPitchDialogFont(), this);
    ColorDialog1 = new QColorDialog(Qt::black, this);
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

    Timer1 = new QTimer(this);
    Timer1->setInterval(250);

    ImageList1 = std::make_unique<ImageList>(QSize(PictureSize, PictureSize), pictures());
    documentJob_ = std::make_unique<BackgroundJob>();
}

namespace {
// Binds a signal to a handler of the window; failures go to the error box.
template <typename Sender, typename Signal>
void on(TForm1* form, Sender* sender, Signal signal, void (TForm1::*handler)(QObject*)) {
    QObject::connect(sender, signal, form, [form, sender, handler] {
        toolkit::guarded([&] { (form->*handler)(sender); });
    });
}
// The check marks of these items are the handlers' to set: Qt's own toggle is undone first.
void onCheckItem(TForm1* form, QAction* action, void (TForm1::*handler)(QObject*)) {
    QObject::connect(action, &QAction::triggered, form, [form, action, handler](bool checked) {
        action->setChecked(!checked);
        toolkit::guarded([&] { (form->*handler)(action); });
    });
}
} // namespace

void TForm1::bindEvents() {
    client_->onResize([this] { toolkit::guarded([this] { FormResize(this); }); });
    on(this, pnlTerminal, &ResizePanel::resized, &TForm1::pnlTerminalResize);
    on(this, cboUrl, &QComboBox::editTextChanged, &TForm1::cboUrlChange);
    on(this, edtProxyUrl, &QLineEdit::textChanged, &TForm1::edtProxyUrlChange);
    on(this, lblServer, &ClickLabel::clicked, &TForm1::lblServerClick);
    on(this, lblProxy, &ClickLabel::clicked, &TForm1::lblProxyClick);
    on(this, lblRequest, &ClickLabel::doubleClicked, &TForm1::lblRequestDblClick);
    on(this, imgIcon, &ClickLabel::clicked, &TForm1::imgIconClick);
    on(this, imgIcon, &ClickLabel::doubleClicked, &TForm1::imgIconDblClick);
    on(this, btnExec, &QPushButton::clicked, &TForm1::btnExecClick);
    on(this, btnCancel, &QPushButton::clicked, &TForm1::btnCancelClick);
    on(this, rgrRequest, &RadioGroup::clicked, &TForm1::MakeCommand);
    on(this, rgrVersion, &RadioGroup::clicked, &TForm1::MakeCommand);
    on(this, Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    on(this, new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated,
       &TForm1::nextPaneKey);
    on(this, new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this), &QShortcut::activated,
       &TForm1::previousPaneKey);

    on(this, File1, &QMenu::aboutToShow, &TForm1::File1Click);
    on(this, New1, &QAction::triggered, &TForm1::New1Click);
    on(this, Open1, &QAction::triggered, &TForm1::Open1Click);
    on(this, Save1, &QAction::triggered, &TForm1::Save1Click);
    on(this, SaveAs1, &QAction::triggered, &TForm1::SaveAs1Click);
    on(this, Exit1, &QAction::triggered, &TForm1::Exit1Click);

    on(this, Edit1, &QMenu::aboutToShow, &TForm1::Edit1Click);
    on(this, new MenuKeyboard(this, Edit1), &MenuKeyboard::opening, &TForm1::Edit1Click);
    on(this, Undo1, &QAction::triggered, &TForm1::Undo1Click);
    on(this, Cut1, &QAction::triggered, &TForm1::Cut1Click);
    on(this, Copy1, &QAction::triggered, &TForm1::Copy1Click);
    on(this, Paste1, &QAction::triggered, &TForm1::Paste1Click);
    on(this, Del1, &QAction::triggered, &TForm1::Del1Click);
    on(this, SelectAll1, &QAction::triggered, &TForm1::SelectAll1Click);

    onCheckItem(this, BHide, &TForm1::BHideClick);
    on(this, mnuGet, &QAction::triggered, &TForm1::mnuGetClick);
    on(this, mnuHead, &QAction::triggered, &TForm1::mnuHeadClick);
    on(this, mnu09, &QAction::triggered, &TForm1::mnu09Click);
    on(this, mnu10, &QAction::triggered, &TForm1::mnu10Click);
    onCheckItem(this, Proxy, &TForm1::ProxyClick);
    on(this, Font1, &QAction::triggered, &TForm1::Font1Click);
    on(this, Color1, &QAction::triggered, &TForm1::Color1Click);
    on(this, Contents1, &QAction::triggered, &TForm1::Contents1Click);
    on(this, SearchforHelpOn1, &QAction::triggered, &TForm1::SearchforHelpOn1Click);
    on(this, About1, &QAction::triggered, &TForm1::About1Click);

    on(this, Open2, &QAction::triggered, &TForm1::Open2Click);
    on(this, Undo2, &QAction::triggered, &TForm1::Undo1Click);
    on(this, Cut2, &QAction::triggered, &TForm1::Cut1Click);
    on(this, Copy2, &QAction::triggered, &TForm1::Copy1Click);
    on(this, Paste2, &QAction::triggered, &TForm1::Paste1Click);
    on(this, Del2, &QAction::triggered, &TForm1::Del1Click);
    on(this, SelectAll2, &QAction::triggered, &TForm1::SelectAll1Click);
    connect(redResult, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        toolkit::guarded([this] { PopupMenu1Popup(PopupMenu1); });
        PopupMenu1->exec(redResult->viewport()->mapToGlobal(pos));
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    toolkit::guarded([this] { FormClose(this); });
    // What a file being read or written has to tell comes too late; a file being written is
    // still written whole before the program ends.
    documentJob_->abandon();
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
