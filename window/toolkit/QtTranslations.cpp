// SPDX-License-Identifier: MIT
#include "window/toolkit/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

void installQtTranslations(QCoreApplication& application) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // Set before loading, so every QLocale made later is Japanese, even when no translation file
    // loads and Qt's texts stay English.
    QLocale::setDefault(japanese);
    auto translator = std::make_unique<QTranslator>();
    // Looks in Qt's own translations directory for a qtbase file named after the Japanese locale;
    // on failure the unique_ptr frees the translator and nothing is installed.
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // After release() the application, as parent, owns the translator and keeps it for its
    // lifetime.
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
}
