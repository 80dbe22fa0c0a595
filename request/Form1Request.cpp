// SPDX-License-Identifier: MIT
// The window's request-composition handlers: target parse, proxy edit mode, request line.

#include "request/RequestLine.h"
#include "request/SharedTarget.h"
#include "request/TargetParse.h"
#include "window/Form1.h"
#include "window/toolkit/ClickLabel.h"
#include "window/toolkit/RadioGroup.h"
#include "window/toolkit/Toolkit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Parses the URL box against the current proxy address and stores the result in the shared target.
// edtServer is set before MakeCommand because the request line is built only while that field is
// non-empty.
void TForm1::cboUrlChange(QObject* /*Sender*/) {
    const ByteText url = toolkit::text(cboUrl);
    ParsedTarget parsed = parseTarget(url, toolkit::text(edtProxy));
    ServerHost = std::move(parsed.host);
    ServerPort = parsed.port;
    RequestTarget = std::move(parsed.target);
    toolkit::setText(edtServer, serverDisplay({ServerHost, ServerPort, RequestTarget}));
    MakeCommand(this);
    // With a proxy set, an empty URL box still parses to the proxy host and target "/", so the
    // line MakeCommand just wrote is cleared here.
    if (url.empty())
        edtRequest->clear();
    // Never during a run: one run at a time.
    btnExec->setEnabled(!edtRequest->text().isEmpty() && !runActive());
}

void TForm1::edtProxyUrlChange(QObject* /*Sender*/) {
    // The proxy address changes what the URL box parses to, so the target is parsed again.
    toolkit::setText(edtProxy, deriveProxyAddress(toolkit::text(edtProxyUrl)));
    cboUrlChange(this);
}

void TForm1::lblServerClick(QObject* /*Sender*/) {
    Proxy->setChecked(true);
    lblProxy->show();
    lblServer->hide();
    edtProxy->show();
    edtServer->hide();
    edtProxyUrl->show();
    cboUrl->hide();
    // The proxy field starts out holding the current proxy address, all selected, so typing
    // replaces it.
    toolkit::setText(edtProxyUrl, toolkit::text(edtProxy));
    toolkit::selectAll(edtProxyUrl);
    edtProxyUrl->setFocus();
}

void TForm1::lblProxyClick(QObject* /*Sender*/) {
    Proxy->setChecked(false);
    lblServer->show();
    lblProxy->hide();
    edtServer->show();
    edtProxy->hide();
    cboUrl->show();
    edtProxyUrl->hide();
    toolkit::selectAll(cboUrl->lineEdit());
    cboUrl->setFocus();
}

// lblServerClick checks Proxy, so checked means the proxy view is showing; each call switches to
// the other view.
void TForm1::ProxyClick(QObject* /*Sender*/) {
    if (Proxy->isChecked())
        lblProxyClick(Proxy);
    else
        lblServerClick(Proxy);
}

void TForm1::MakeCommand(QObject* /*Sender*/) {
    // Any index other than 0 checks the HEAD and 1.0 menu items.
    const bool get = rgrRequest->itemIndex() == 0;
    (get ? mnuGet : mnuHead)->setChecked(true);
    const bool version09 = rgrVersion->itemIndex() == 0;
    (version09 ? mnu09 : mnu10)->setChecked(true);
    toolkit::setText(edtRequest, requestLineFor(RequestTarget, !edtServer->text().isEmpty()));
}

ByteText TForm1::requestLineFor(std::string_view target, bool serverPresent) const {
    const ByteText method = cp932::encode(rgrRequest->itemText(rgrRequest->itemIndex()));
    const ByteText version = cp932::encode(rgrVersion->itemText(rgrVersion->itemIndex()));
    // Item 0 of rgrVersion drops the version part only while the tag is 0; with any other tag the
    // line ends in " HTTP/" and the item text.
    const RequestChoice choice{method, version, rgrVersion->itemIndex() == 0, rgrVersion->tag()};
    return composeRequestLine(choice, target, serverPresent);
}

void TForm1::mnuGetClick(QObject* /*Sender*/) {
    // Each menu handler selects its radio item and then rebuilds, so the radio groups stay the
    // place the line is read from.
    rgrRequest->setItemIndex(0);
    MakeCommand(this);
}

void TForm1::mnuHeadClick(QObject* /*Sender*/) {
    rgrRequest->setItemIndex(1);
    MakeCommand(this);
}

void TForm1::mnu09Click(QObject* /*Sender*/) {
    rgrVersion->setItemIndex(0);
    MakeCommand(this);
}

void TForm1::mnu10Click(QObject* /*Sender*/) {
    rgrVersion->setItemIndex(1);
    MakeCommand(this);
}

void TForm1::lblRequestDblClick(QObject* /*Sender*/) {
    // Wraps rather than overflows for the extreme values a settings file may hold.
    const auto flipped =
        static_cast<std::int32_t>(1u - static_cast<std::uint32_t>(rgrVersion->tag()));
    // The tag becomes 1 minus itself: 0 gives 1 and 1 gives 0, while 5 gives -4, which still
    // counts as nonzero and keeps the version part.
    rgrVersion->setTag(flipped);
    MakeCommand(this);
}
