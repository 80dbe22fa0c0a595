// SPDX-License-Identifier: MIT
// Which settings file is read, for the places a desktop session sets or leaves unset.

#include "window/SettingsLocation.h"

#include <QtTest>

#include <set>
#include <string>

namespace {

// The places of a typical installation and session; each row changes what it is about.
constexpr std::string_view installed = "/usr/bin/vostrelline";
constexpr std::string_view home = "/home/user";

const QString besideProgram = QStringLiteral("/usr/bin/vostrelline.ini");
const QString usersOwn = QStringLiteral("/home/user/.config/vostrelline/vostrelline.ini");
const QString systemWide = QStringLiteral("/etc/xdg/vostrelline/vostrelline.ini");

} // namespace

// Runs chooseSettingsFile once per table row: each row gives the executable path, HOME,
// XDG_CONFIG_HOME and XDG_CONFIG_DIRS as text, plus the set of files that exist. It then checks
// which file, if any, is picked.
class SettingsLocationTest : public QObject {
    Q_OBJECT

private slots:
    void chosenFile_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("configDirs");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen"); // empty: none

        // The size is passed explicitly because a string_view's data is not guaranteed to end in a
        // NUL.
        const QString exe = QString::fromUtf8(installed.data(), installed.size());
        const QString user = QString::fromUtf8(home.data(), home.size());
        const QStringList all{besideProgram, usersOwn, systemWide};

        // These four rows fix the priority. The file beside the program comes first, then the
        // user's file under ~/.config, then /etc/xdg. The search takes the first candidate that
        // exists.
        QTest::newRow("beside the program wins over all") << exe << user << ""
                                                          << "" << all << besideProgram;
        QTest::newRow("then the user's") << exe << user << ""
                                         << "" << QStringList{usersOwn, systemWide} << usersOwn;
        QTest::newRow("then the system's") << exe << user << ""
                                           << "" << QStringList{systemWide} << systemWide;
        QTest::newRow("none there") << exe << user << ""
                                    << "" << QStringList{} << "";
        // Only the extension of the file name is replaced. The dot in the folder /opt/tool.x
        // stays, giving /opt/tool.x/vostrelline.ini.
        QTest::newRow("extension replaced beside the program")
            << "/opt/tool.x/vostrelline.bin" << user << ""
            << "" << QStringList{"/opt/tool.x/vostrelline.ini", usersOwn}
            << "/opt/tool.x/vostrelline.ini";
        // With an empty executable path, the file beside the program would be just ".ini". Such a
        // file exists here, yet it is not chosen, so the search falls through to the user's file.
        QTest::newRow("own path unknown: no bare .ini")
            << "" << user << ""
            << "" << QStringList{".ini", usersOwn} << usersOwn;

        // An absolute XDG_CONFIG_HOME takes the place of HOME/.config, even though a file exists
        // there as well.
        QTest::newRow("XDG_CONFIG_HOME replaces ~/.config")
            << exe << user << "/data/conf"
            << "" << QStringList{usersOwn, "/data/conf/vostrelline/vostrelline.ini"}
            << "/data/conf/vostrelline/vostrelline.ini";
        // The trailing slash does not produce a doubled slash in the joined path.
        QTest::newRow("XDG_CONFIG_HOME with a trailing slash")
            << exe << user << "/data/conf/"
            << "" << QStringList{"/data/conf/vostrelline/vostrelline.ini"}
            << "/data/conf/vostrelline/vostrelline.ini";
        // A relative XDG_CONFIG_HOME is ignored, as if it were unset, so HOME/.config is used.
        QTest::newRow("relative XDG_CONFIG_HOME: ~/.config")
            << exe << user << "conf"
            << "" << QStringList{"conf/vostrelline/vostrelline.ini", usersOwn} << usersOwn;
        // With HOME empty, neither "/.config/..." nor ".config/..." is accepted. With no system
        // file present, nothing is chosen.
        QTest::newRow("no HOME: no user's file")
            << exe << ""
            << ""
            << ""
            << QStringList{"/.config/vostrelline/vostrelline.ini",
                           ".config/vostrelline/vostrelline.ini"}
            << "";
        QTest::newRow("relative HOME: no user's file")
            << exe << "user"
            << ""
            << "" << QStringList{"user/.config/vostrelline/vostrelline.ini"} << "";
        // HOME of "/" joins to "/.config/..." with a single slash.
        QTest::newRow("HOME is the root")
            << exe << "/"
            << ""
            << "" << QStringList{"/.config/vostrelline/vostrelline.ini"}
            << "/.config/vostrelline/vostrelline.ini";
        // The user's candidate comes from XDG_CONFIG_HOME alone, so HOME is not needed for it.
        QTest::newRow("no HOME but XDG_CONFIG_HOME")
            << exe << ""
            << "/conf"
            << "" << QStringList{"/conf/vostrelline/vostrelline.ini"}
            << "/conf/vostrelline/vostrelline.ini";

        // XDG_CONFIG_DIRS is split at ':' and searched left to right, so /a wins over /b whatever
        // order the files are listed in.
        QTest::newRow("XDG_CONFIG_DIRS in order")
            << exe << user << ""
            << "/a:/b"
            << QStringList{"/b/vostrelline/vostrelline.ini", "/a/vostrelline/vostrelline.ini"}
            << "/a/vostrelline/vostrelline.ini";
        QTest::newRow("XDG_CONFIG_DIRS second")
            << exe << user << ""
            << "/a:/b" << QStringList{"/b/vostrelline/vostrelline.ini", systemWide}
            << "/b/vostrelline/vostrelline.ini";
        // Once XDG_CONFIG_DIRS is set, /etc/xdg is no longer a fallback, so an existing /etc/xdg
        // file is missed.
        QTest::newRow("XDG_CONFIG_DIRS given: /etc/xdg not searched")
            << exe << user << ""
            << "/a" << QStringList{systemWide} << "";
        // In "::rel:/b:", the empty entries are skipped rather than becoming
        // "/vostrelline/vostrelline.ini". The relative entry "rel" is skipped too, which leaves
        // only /b.
        QTest::newRow("relative and empty entries skipped")
            << exe << user << ""
            << "::rel:/b:"
            << QStringList{"rel/vostrelline/vostrelline.ini", "/vostrelline/vostrelline.ini",
                           "/b/vostrelline/vostrelline.ini"}
            << "/b/vostrelline/vostrelline.ini";
        // With only relative entries there is no system candidate at all, and /etc/xdg is not
        // restored.
        QTest::newRow("only relative entries: none")
            << exe << user << ""
            << "rel" << QStringList{systemWide, "rel/vostrelline/vostrelline.ini"} << "";
        // The user's directory is searched before any system directory, even though both files
        // exist.
        QTest::newRow("user's before the system's whatever the order of the variables")
            << exe << user << "/u"
            << "/s"
            << QStringList{"/s/vostrelline/vostrelline.ini", "/u/vostrelline/vostrelline.ini"}
            << "/u/vostrelline/vostrelline.ini";
        // Non-ASCII bytes in HOME pass through to the path unchanged.
        QTest::newRow("non-ASCII bytes kept")
            << exe << "/home/\xE3\x83\xA6"
            << ""
            << "" << QStringList{"/home/\xE3\x83\xA6/.config/vostrelline/vostrelline.ini"}
            << "/home/\xE3\x83\xA6/.config/vostrelline/vostrelline.ini";
    }

    void chosenFile() {
        QFETCH(QString, executable);
        QFETCH(QString, home);
        QFETCH(QString, configHome);
        QFETCH(QString, configDirs);
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);

        // toStdString yields UTF-8, so the non-ASCII row reaches the function as the same bytes it
        // was written with.
        const std::string exe = executable.toStdString();
        const std::string homeBytes = home.toStdString();
        const std::string configHomeBytes = configHome.toStdString();
        const std::string configDirsBytes = configDirs.toStdString();
        std::set<std::string> files;
        for (const QString& path : present)
            files.insert(path.toStdString());
        std::vector<std::string> asked;
        // Records every path the function asks about, in order. This lets the check below see
        // whether it asked about anything after the file it returned.
        const auto isThere = [&](const std::string& path) {
            asked.push_back(path);
            return files.contains(path);
        };

        const std::optional<std::string> result =
            chooseSettingsFile({exe, homeBytes, configHomeBytes, configDirsBytes}, isThere);
        // A missing result becomes an empty QString, which matches the empty "chosen" column.
        QCOMPARE(result ? QString::fromStdString(*result) : QString(), chosen);
        // Never more than one file: the search stops at the first found.
        if (result)
            QCOMPARE(asked.back(), *result);
    }
};

// Runs the tests without constructing an application object.
QTEST_APPLESS_MAIN(SettingsLocationTest)
#include "settings_location_test.moc"
