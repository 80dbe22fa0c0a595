// SPDX-License-Identifier: MIT
#pragma once
// The program's only window. Its handlers live beside their subsystem:
// request/Form1Request.cpp, transfer/Form1RunControl.cpp and window/Form1*.cpp.

#include "window/ByteText.h"
#include "window/toolkit/BackgroundJob.h"

#include <QColor>
#include <QMainWindow>
#include <memory>
#include <string_view>

class ByteView;
class ClickLabel;
class FileDialog;
class ImageList;
class PanelStatusBar;
class RadioGroup;
class ResizePanel;
class ClientArea;
class FontColourDialog;
class TSockThread;
class QAction;
class QColorDialog;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls and components, in the order of the form description.
    PanelStatusBar* StatusBar1;
    QFrame* pnlCommand;
    RadioGroup* rgrVersion;
    RadioGroup* rgrRequest;
    QPushButton* btnExec;
    QPushButton* btnCancel;
    ResizePanel* pnlTerminal;
    QComboBox* cboUrl;
    ClickLabel* lblServer;
    ClickLabel* lblRequest;
    QLineEdit* edtServer;
    QLineEdit* edtRequest;
    QMenuBar* MainMenu1;
    QMenu* Edit1;
    QAction* Cut1;
    QAction* Copy1;
    QMenu* Help1;
    QAction* Contents1;
    QAction* SearchforHelpOn1;
    QAction* About1;
    QAction* SelectAll1;
    QMenu* File1;
    QAction* New1;
    QAction* Open1;
    QAction* Save1;
    QAction* SaveAs1;
    QAction* FN0;
    QAction* Exit1;
    QAction* Paste1;
    QAction* EN1;
    FileDialog* SaveDialog1;
    QMenu* Option1;
    QAction* Font1;
    FontColourDialog* FontDialog1;
    QAction* Color1;
    QColorDialog* ColorDialog1;
    FileDialog* OpenDialog1;
    QTimer* Timer1;
    QAction* HN0;
    ClickLabel* lblProxy;
    QLineEdit* edtProxy;
    QLineEdit* edtProxyUrl;
    ByteView* redResult;
    QAction* EN0;
    QAction* Undo1;
    QAction* Del1;
    QMenu* PopupMenu1;
    QAction* Undo2;
    QAction* PN1;
    QAction* Cut2;
    QAction* Copy2;
    QAction* Paste2;
    QAction* PN2;
    QAction* SelectAll2;
    QAction* Del2;
    QFrame* pnlIcon;
    ClickLabel* imgIcon;
    std::unique_ptr<ImageList> ImageList1;
    QAction* BHide;
    QMenu* mnuRequest;
    QAction* ON0;
    QAction* ON2;
    QMenu* mnuVersion;
    QAction* mnuGet;
    QAction* mnuHead;
    QAction* mnu09;
    QAction* mnu10;
    QAction* PN0;
    QAction* Open2;
    QAction* ON1;
    QAction* Proxy;

    // Request composition.
    void cboUrlChange(QObject* Sender);
    void edtProxyUrlChange(QObject* Sender);
    void lblServerClick(QObject* Sender);
    void lblProxyClick(QObject* Sender);
    void ProxyClick(QObject* Sender);
    void MakeCommand(QObject* Sender);
    void mnuGetClick(QObject* Sender);
    void mnuHeadClick(QObject* Sender);
    void mnu09Click(QObject* Sender);
    void mnu10Click(QObject* Sender);
    void lblRequestDblClick(QObject* Sender);
    // The request line for `target` with the method, version and flag chosen now; empty when
    // serverPresent is false.
    ByteText requestLineFor(std::string_view target, bool serverPresent) const;

    // Run control.
    void btnExecClick(QObject* Sender);
    void TSockThreadTerminate(QObject* Sender);
    void btnCancelClick(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void imgIconClick(QObject* Sender);
    void FormClose(QObject* Sender);
    void Open2Click(QObject* Sender);

    // Layout.
    void FormResize(QObject* Sender);
    void pnlTerminalResize(QObject* Sender);
    void BHideClick(QObject* Sender);

    // Start-up and settings.
    void FormCreate(QObject* Sender);

    // Result documents.
    void File1Click(QObject* Sender);
    void New1Click(QObject* Sender);
    void Open1Click(QObject* Sender);
    void Save1Click(QObject* Sender);
    void SaveAs1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);

    // Editing.
    void Edit1Click(QObject* Sender);
    void PopupMenu1Popup(QObject* Sender);
    void Undo1Click(QObject* Sender);
    void Cut1Click(QObject* Sender);
    void Copy1Click(QObject* Sender);
    void Paste1Click(QObject* Sender);
    void Del1Click(QObject* Sender);
    void SelectAll1Click(QObject* Sender);

    // Appearance, help and About.
    void Font1Click(QObject* Sender);
    void Color1Click(QObject* Sender);
    void About1Click(QObject* Sender);
    void Contents1Click(QObject* Sender);
    void SearchforHelpOn1Click(QObject* Sender);
    void imgIconDblClick(QObject* Sender);

    // F6 and Shift+F6: between the entry field at the top and the answer view, which the Tab
    // key does not reach.
    void nextPaneKey(QObject* Sender);
    void previousPaneKey(QObject* Sender);

    // Whether a run is active: from the execute command until its end-of-run handler.
    bool runActive() const { return worker_ != nullptr; }
    // Whether a file is being read or written for Open or Save, until the window has the
    // outcome. Meanwhile New, Open, Save and Save As do nothing; the busy pointer shows why.
    bool documentBusy() const { return documentBusy_; }

    // The client area: below the menu bar, holding the panels and the status bar.
    int clientWidth() const;
    int clientHeight() const;
    void setClientSize(int width, int height);
    void setClientHeight(int height);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createComponents();
    void bindEvents();
    void buildWindow();
    void abandonRun();
    // Writes the result text to `path`, which becomes the document's name once it is written.
    void writeDocument(const QString& path);
    void startDocumentJob(BackgroundJob::Work work);
    void finishDocumentJob();
    void retireResultText();
    int menuBarHeight() const;
    void layOutWhileHidden();
    void applyWantedWindowSize();
    QSize frameThickness() const;
    void keepOnSomeScreen();
    void showChosenColours();
    void centreFramedWindow();

    ClientArea* client_;
    // Centred on the screen when first shown, unless the settings file placed the window.
    bool centreOnShow_ = true;
    // Centred on showing: again once framed, with the frame and the size from the settings.
    bool centreWhenFramed_ = false;
    // The file the result text was last opened from or saved to, which Save writes, and the
    // file last chosen in the open dialog, where Save As starts; empty when there is none.
    QString documentName_;
    QString lastOpenedName_;
    // The whole-window size from the settings file (-1 where none is given), held until the
    // window is framed.
    QSize wantedWindowSize_;
    // The background and the text colour chosen for the text controls; each invalid until one
    // is chosen.
    QColor chosenBackground_;
    QColor chosenTextColour_;
    // The run's worker; kept only so it is released and never outlives the window.
    std::unique_ptr<TSockThread> worker_;
    // Reads and writes documents and frees large texts away from the window's thread.
    std::unique_ptr<BackgroundJob> documentJob_;
    bool documentBusy_ = false;
};

// The single main window.
extern TForm1* Form1;
