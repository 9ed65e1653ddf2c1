/*
 * Tests how the language loader picks a file from setupdata[11], turns its tab-separated
 * Windows-1252 lines into texts by position, and reports a missing or empty file or an unwritable
 * data folder through the fatal handler. Each test builds its own temporary application data
 * folder, writes .lan files with writeLan, sets configform().setupdata[11] and calls
 * loadlanguage() before reading texts with langtext(). FatalRecorder swaps in a recording handler
 * so that failures can be checked without the process ending, while one test reruns this program
 * as a child to see the default handler exit. Other tests read the shipped files under
 * ZVT_SOURCE_DIR/data to check their encoding and line endings, that every text exists in all
 * three languages, and that texts from 94 on are built in.
 */
#include "shell/cp1252.h"
#include "shell/datafolder.h"
#include "shell/fatalerror.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <set>

using namespace zvt;

namespace {
// A language file: header line, then the given lines, CR LF, Windows-1252.
void writeLan(const zvttest::TempAppData &app, const QString &name, const QStringList &lines)
{
    // The folder is made first so the file can be written even when the test has not created the
    // data folder.
    QDir().mkpath(app.zvt());
    // The header's second field, HEADER, is what langtext(0) returns in the tests below.
    QByteArray data = "#\tHEADER\r\n";
    // Each line goes through toCp1252 so accented capitals such as Ü are written as single bytes,
    // the same as in the shipped files.
    for (const QString &l : lines)
        data += toCp1252(l) + "\r\n";
    zvttest::writeAll(app.zvt(name), data);
}

// Builds count lines of the form "n<TAB>prefix n", e.g. numbered(2, "T") gives "1\tT 1" and "2\tT
// 2", so a text's value shows which line it came from.
QStringList numbered(int count, const QString &prefix)
{
    QStringList out;
    for (int n = 1; n <= count; ++n)
        out << QStringLiteral("%1\t%2 %1").arg(n).arg(prefix);
    return out;
}

// Text numbers no screen uses today; the files keep their lines empty.
const QList<int> kUnused{9, 10, 26, 32, 58, 59};
// Texts from this number on are newer than the oldest installed files.
const int kFirstNewerText = 94;

// The texts of a shipped language file by number (its header left out).
QMap<int, QString> shippedTexts(const QString &file)
{
    QMap<int, QString> texts;
    // ZVT_SOURCE_DIR must point at the source tree; this reads the real shipped file, not a test
    // copy.
    const QByteArray bytes = zvttest::readAll(qEnvironmentVariable("ZVT_SOURCE_DIR") + "/data/" + file);
    // SkipEmptyParts drops the empty piece after the final CR LF.
    const QStringList lines = fromCp1252(bytes).split("\r\n", Qt::SkipEmptyParts);
    // Starts at 1 to leave out the header line.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split('\t');
        bool ok = false;
        // Lines whose first field is not a number are skipped, and texts are trimmed so a text of
        // blanks counts as empty.
        const int n = fields[0].toInt(&ok);
        if (ok)
            texts.insert(n, fields.value(1).trimmed());
    }
    return texts;
}

// Records each fatal report as "title|message" instead of ending the program, for as long as the
// object lives.
struct FatalRecorder {
    FatalRecorder()
    {
        setFatalHandler([this](const QString &t, const QString &m) { calls << t + QLatin1Char('|') + m; });
    }
    // The lambda captures this, so the handler is cleared on destruction rather than left writing
    // into a destroyed object.
    ~FatalRecorder() { setFatalHandler({}); }
    QStringList calls;
};
}

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    // Settings 1, 2 and 3 pick german, english and spanish; any other value, including 0, 7 and
    // non-numeric text, falls back to english.
    void setting_choosesFile_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 german") << "1" << "HAUPTMENÜ";
        QTest::newRow("2 english") << "2" << "MAIN MENU";
        QTest::newRow("3 spanish") << "3" << "MENÚ PRINCIPAL";
        QTest::newRow("0 falls back to english") << "0" << "MAIN MENU";
        QTest::newRow("7 falls back to english") << "7" << "MAIN MENU";
        QTest::newRow("garbage falls back to english") << "de" << "MAIN MENU";
    }
    void setting_choosesFile()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        zvttest::TempAppData app;
        writeLan(app, "german.lan", {"1\tFAHRERLISTE", "2\tHAUPTMENÜ"});
        writeLan(app, "english.lan", {"1\tDRIVER LIST", "2\tMAIN MENU"});
        writeLan(app, "spanish.lan", {"1\tLISTA", "2\tMENÚ PRINCIPAL"});
        // setupdata[11] selects which file loadlanguage reads.
        configform().setupdata[11] = setting;
        loadlanguage();
        // Text 2 is line 3 of the file, its second field.
        QCOMPARE(langtext(2, "MAIN MENU"), expected);
        // Index 0 is the header line, whose second field is HEADER.
        QCOMPARE(langtext(0), QString("HEADER"));
    }

    void lineFields_takeTheSecondOnly()
    {
        zvttest::TempAppData app;
        writeLan(app, "english.lan",
                 {"x\tMAIN MENU\tignored\tmore", // three and more fields
                  "no tab at all",               // keeps its number, empty text
                  "3\t",                         // empty field
                  "\tLEADING",                   // empty first field
                  "5\tA & B"});
        // Texts are numbered by line position, not by the first field, so "x" still yields text 1
        // and the empty first field of "\tLEADING" does not matter.
        loadlanguage();
        // Six entries: the header plus the five lines.
        QCOMPARE(configform().langlist.size(), 6);
        QCOMPARE(langtext(1), QString("MAIN MENU"));
        QCOMPARE(langtext(2), QString());
        QCOMPARE(langtext(3), QString());
        QCOMPARE(langtext(4), QString("LEADING"));
        QCOMPARE(langtext(5), QString("A & B"));
    }

    void shortFile_givesEmptyTextsBeyondItsEnd()
    {
        zvttest::TempAppData app;
        writeLan(app, "english.lan", numbered(50, "T"));
        loadlanguage();
        QCOMPARE(langtext(50), QString("T 50"));
        // Past the file's last line texts are empty; 93 is still below the first built-in newer
        // text, 94, so it stays empty too, and a negative number gives empty.
        QCOMPARE(langtext(51), QString());
        QCOMPARE(langtext(93), QString());
        QCOMPARE(langtext(-1), QString());
    }

    void switchingLanguage_rebuildsTheListCompletely()
    {
        zvttest::TempAppData app;
        writeLan(app, "english.lan", numbered(50, "EN"));
        // German has 93 texts, so text 80 exists only there.
        writeLan(app, "german.lan", numbered(93, "DE"));
        configform().setupdata[11] = "1";
        loadlanguage();
        QCOMPARE(langtext(80), QString("DE 80"));
        configform().setupdata[11] = "2";
        loadlanguage();
        QCOMPARE(langtext(2), QString("EN 2"));
        QCOMPARE(langtext(80), QString()); // nothing left over from German
        // 51 is the header plus English's 50 lines, showing the list was cleared rather than
        // overwritten in place.
        QCOMPARE(configform().langlist.size(), 51);
    }

    void missingOrEmptyFile_reportsFileAndFolder_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("missing") << false;
        QTest::newRow("zero bytes") << true;
    }
    void missingOrEmptyFile_reportsFileAndFolder()
    {
        QFETCH(bool, create);
        zvttest::TempAppData app;
        writeLan(app, "english.lan", {"1\tDRIVER LIST"});
        // A good English load comes first, so there is an old language that could linger after the
        // failure.
        loadlanguage();
        // Covers both a missing file and one of zero bytes; both must be reported the same way.
        if (create)
            zvttest::writeAll(app.zvt("spanish.lan"), QByteArray());
        configform().setupdata[11] = "3";
        FatalRecorder fatal;
        loadlanguage();
        // Exactly one report, naming the file in quotes and the folder with native separators.
        QCOMPARE(fatal.calls.size(), 1);
        QVERIFY2(fatal.calls[0].contains("\"spanish.lan\""), qPrintable(fatal.calls[0]));
        QVERIFY2(fatal.calls[0].contains(QDir::toNativeSeparators(app.zvt())), qPrintable(fatal.calls[0]));
        // The old language does not linger when the handler lets us go on.
        QCOMPARE(configform().langlist, QStringList{"HEADER"});
    }

    void newerTexts_missingFromAnOlderFile_comeInTheFilesLanguage_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("start");
        QTest::newRow("german") << "1" << "german.lan" << "DIE VERBINDUNG ZUR CU";
        QTest::newRow("english") << "2" << "english.lan" << "THE CONNECTION TO THE CU";
        QTest::newRow("spanish") << "3" << "spanish.lan" << QString::fromUtf8("SE HA PERDIDO LA CONEXIÓN");
    }
    void newerTexts_missingFromAnOlderFile_comeInTheFilesLanguage()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        QFETCH(QString, start);
        zvttest::TempAppData app;
        // Two texts, the second empty, stand for an older installation's file; text 95 must still
        // come in the file's own language, starting with the given words.
        writeLan(app, file, {"1\tONE", "2\t"});
        configform().setupdata[11] = setting;
        loadlanguage();
        QCOMPARE(langtext(1), QString("ONE"));
        QVERIFY2(langtext(95).startsWith(start), qPrintable(langtext(95)));
        QVERIFY(!langtext(94).isEmpty());
        // A number beyond every known text gives empty rather than a built-in one.
        QCOMPARE(langtext(999), QString()); // no such text
    }

    void dataFolderNotWritable_saysSoAndNamesIt_data()
    {
        QTest::addColumn<bool>("byMode");
        // Root may write whatever the mode bits say; a file where the folder
        // should be stops everyone.
        QTest::newRow("a file in its place") << false;
        QTest::newRow("mode 555") << true;
    }
    void dataFolderNotWritable_saysSoAndNamesIt()
    {
        QFETCH(bool, byMode);
        zvttest::TempAppData app;
        // Mode 555 takes write permission away from every user, but root ignores mode bits.
        if (byMode) {
            QVERIFY(QDir().mkpath(app.zvt()));
            QVERIFY(QFile::setPermissions(app.zvt(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            if (dataFolderWritable()) {
                // When the folder is still writable, owner write is restored before skipping so
                // the temporary folder can be removed.
                QFile::setPermissions(app.zvt(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user may write to a folder of mode 555 (root)");
            }
        } else {
            // A plain file at the data folder's path makes it unwritable for any user, root
            // included.
            zvttest::writeAll(app.zvt(), "not a folder");
        }
        // Run as at start-up; they cannot place files in the unwritable folder, so loadlanguage
        // then meets that folder.
        createDataFolders();
        installShippedData();
        FatalRecorder fatal;
        loadlanguage();
        // Permissions are restored before the checks, since a failing QCOMPARE returns at once and
        // would leave the folder read-only for cleanup.
        if (byMode)
            QFile::setPermissions(app.zvt(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(fatal.calls.size(), 1);
        QVERIFY2(fatal.calls[0].contains("cannot write to its data folder"), qPrintable(fatal.calls[0]));
        QVERIFY2(fatal.calls[0].contains("\"" + QDir::toNativeSeparators(app.zvt()) + "\""),
                 qPrintable(fatal.calls[0]));
        // The message is about the folder only, with no advice to reinstall.
        QVERIFY2(!fatal.calls[0].contains("Reinstall"), qPrintable(fatal.calls[0]));
    }

    void writableFolder_missingFile_stillNamesTheFile()
    {
        zvttest::TempAppData app;
        createDataFolders();
        // The folder exists and is writable but holds no english.lan; the report must still name
        // the file rather than the folder.
        QVERIFY(dataFolderWritable());
        configform().setupdata[11] = "2";
        FatalRecorder fatal;
        loadlanguage();
        QCOMPARE(fatal.calls.size(), 1);
        QVERIFY2(fatal.calls[0].contains("\"english.lan\""), qPrintable(fatal.calls[0]));
    }

    // The default handler really ends the program: run this test program as
    // a child that loads a missing language file.
    void missingFile_defaultHandlerEndsTheProgram()
    {
        zvttest::TempAppData app;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // APPDATA points the child at the empty temporary folder, so english.lan cannot be found
        // there.
        env.insert("APPDATA", app.root());
        // Makes main take its child branch instead of running the tests.
        env.insert("ZVT_LANGUAGE_CHILD", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Waits up to 30 seconds; a child that hangs fails the test.
        QVERIFY(child.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 1, not a crash, is what the default handler must give.
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(err.contains("english.lan") && err.contains(QDir::toNativeSeparators(app.zvt())), qPrintable(err));
        // The print after loadlanguage must never be reached.
        QVERIFY2(!out.contains("STILL RUNNING"), qPrintable(out));
    }

    void shippedFiles_holdEveryTextInWindows1252WithCrLf_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("accented"); // a character each file must hold as one byte
        QTest::newRow("german") << "german.lan" << "Ü";
        // English has no accented capital, so that check is skipped for it.
        QTest::newRow("english") << "english.lan" << "";
        QTest::newRow("spanish") << "spanish.lan" << "Ó";
    }
    void shippedFiles_holdEveryTextInWindows1252WithCrLf()
    {
        QFETCH(QString, file);
        QFETCH(QString, accented);
        const QByteArray bytes = zvttest::readAll(qEnvironmentVariable("ZVT_SOURCE_DIR") + "/data/" + file);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(bytes.endsWith("\r\n"));
        // Every LF and every CR must belong to a CR LF pair; a bare LF or CR makes the counts
        // differ.
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
        QCOMPARE(bytes.count("\r"), bytes.count("\r\n"));
        // Written as UTF-8 by mistake, the accented capitals would start with 0xC3.
        QVERIFY(!bytes.contains('\xC3'));
        const QStringList lines = fromCp1252(bytes).split("\r\n");
        // 422 texts; after splitting, entry n is text n because entry 0 is the header.
        const int texts = 422;
        QCOMPARE(lines.size(), texts + 2); // header, the texts, the empty rest after the last CR LF
        for (int n = 1; n <= texts; ++n) {
            const QStringList fields = lines[n].split('\t');
            // Exactly two fields, number and text, so a stray tab fails.
            QCOMPARE(fields.size(), 2);
            QCOMPARE(fields[0], QString::number(n));
            // Only texts in kUnused may be blank.
            if (!kUnused.contains(n))
                QVERIFY2(!fields[1].trimmed().isEmpty(), qPrintable(QString::number(n)));
        }
        // Menus double " & " so that the ampersand shows; keep it in every language.
        for (int n : {21, 68, 70, 75})
            QVERIFY2(lines[n].contains(" & "), qPrintable(lines[n]));
        if (!accented.isEmpty())
            QVERIFY(fromCp1252(bytes).contains(accented));
    }

    // A text added to one language file must come in all three, and a newer
    // one also built in with the file's wording, so that an older
    // installation's file falls back to it in its own language.
    void everyText_inAllThreeLanguagesAndBuiltIn_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file");
        QTest::newRow("german") << "1" << "german.lan";
        QTest::newRow("english") << "2" << "english.lan";
        QTest::newRow("spanish") << "3" << "spanish.lan";
    }
    void everyText_inAllThreeLanguagesAndBuiltIn()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        // The union of the numbers in all three files, so a text added to just one shows as
        // missing from the others.
        std::set<int> numbers; // in order, for the messages
        for (const char *f : {"german.lan", "english.lan", "spanish.lan"}) {
            const QMap<int, QString> t = shippedTexts(f);
            QVERIFY2(!t.isEmpty(), f);
            for (auto it = t.begin(); it != t.end(); ++it)
                numbers.insert(it.key());
        }
        const QMap<int, QString> texts = shippedTexts(file);
        QStringList missing;
        for (int n : numbers)
            if (!kUnused.contains(n) && texts.value(n).isEmpty())
                missing << QString::number(n);
        QVERIFY2(missing.isEmpty(), qPrintable(file + " lacks " + missing.join(", ")));

        // An installation's file from before text 94 gets every newer one built in.
        zvttest::TempAppData app;
        // A file holding only text 1 acts as an older installation's; every text from 94 on must
        // then equal the shipped wording for that language.
        writeLan(app, file, {"1\tONE"});
        configform().setupdata[11] = setting;
        loadlanguage();
        for (int n : numbers)
            if (n >= kFirstNewerText && langtext(n) != texts.value(n))
                missing << QString::number(n);
        QVERIFY2(missing.isEmpty(), qPrintable("not built in for " + file + ": " + missing.join(", ")));
    }
};

int main(int argc, char *argv[])
{
    // Child branch used by missingFile_defaultHandlerEndsTheProgram: it loads english with the
    // default handler still in place, so reaching printf means the handler returned.
    if (qEnvironmentVariableIsSet("ZVT_LANGUAGE_CHILD")) {
        QCoreApplication app(argc, argv);
        zvt::configform().setupdata[11] = "2";
        zvt::loadlanguage();
        std::printf("STILL RUNNING\n");
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestLanguage t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_language.moc"
