#include "app/mainwindow.h"
#include "app/translations.h"
#include "browse/fullcentreform.h"
#include "connection/logindialog.h"
#include "connection/serversettings.h"
#include "databasetest.h"
#include "forms/annuaireform.h"
#include "forms/formdialog.h"
#include "forms/patientform.h"
#include "forms/promoteurform.h"
#include "forms/protocoleform.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QString cataloguePath(const QString &language)
{
    return QString(CARDINE_TRANSLATIONS_DIR) + "/cardine_" + language + ".ts";
}

struct Catalogue {
    QStringList translations;
    QStringList problems; // entries left unfinished, empty or out of date
};

// Problems are returned rather than asserted, so that a caller can report all of them at once; an
// unreadable file or broken XML counts as a problem too. A source element comes before its
// translation, which is how an entry gets its name in the report.
Catalogue readCatalogue(const QString &path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        catalogue.problems << "cannot read " + path;
        return catalogue;
    }
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read before readElementText() moves on to the closing tag.
            const QString type = xml.attributes().value("type").toString();
            const QString text = xml.readElementText();
            // Finished entries carry no type. One marked "unfinished" is reported as its source
            // text followed by "(unfinished)", and one with neither type nor text is followed by
            // "(empty)".
            if (!type.isEmpty() || text.isEmpty())
                catalogue.problems << QString("%1 (%2)").arg(source, type.isEmpty() ? "empty" : type);
            else
                catalogue.translations << text;
        }
    }
    if (xml.hasError())
        catalogue.problems << path + ": " + xml.errorString();
    return catalogue;
}

QSet<QString> wordsOf(const QString &text)
{
    // Runs of at least two letters, accents included: "Paramètres…" gives "paramètres", while "%1
    // / %2" gives nothing.
    static const QRegularExpression word("\\p{L}{2,}");
    QSet<QString> words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured().toLower();
    return words;
}

// Words that one language's catalogue uses and the other's never does.
QSet<QString> wordsOnlyIn(const QString &language, const QString &other)
{
    // A word found in both catalogues is taken out again, so spellings that the two languages
    // share can't be reported as foreign.
    QSet<QString> mine;
    for (const QString &text : readCatalogue(cataloguePath(language)).translations)
        mine += wordsOf(text);
    for (const QString &text : readCatalogue(cataloguePath(other)).translations)
        mine -= wordsOf(text);
    return mine;
}

// Every text a user can read on a window and its children, hidden parts
// included: they show at the next click.
QStringList textsOf(QWidget *root)
{
    QStringList texts{root->windowTitle()};
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        texts << widget->toolTip() << widget->windowTitle();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            texts << box->title();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << edit->placeholderText();
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        // Unlike hidden widgets, hidden columns are skipped, and a header without a model has no
        // texts to give.
        if (auto *header = qobject_cast<QHeaderView *>(widget); header && header->model()) {
            for (int i = 0; i < header->count(); ++i) {
                if (!header->isSectionHidden(i))
                    texts << header->model()->headerData(i, header->orientation()).toString();
            }
        }
        if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                texts << tree->headerItem()->text(i);
            // The iterator also reaches nested items; only their first column is read.
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                texts << (*it)->text(0);
        }
    }
    for (QAction *action : root->findChildren<QAction *>())
        texts << action->text() << action->toolTip();
    // An empty string compares equal to a null QString, so both kinds go.
    texts.removeAll(QString());
    return texts;
}

} // namespace

class TestTranslations : public DatabaseTest
{
    Q_OBJECT
private slots:
    void cleanup();

    void cataloguesTranslateEveryText_data();
    void cataloguesTranslateEveryText();
    void languageFollowsTheLocale_data();
    void languageFollowsTheLocale();
    void screensSpeakOneLanguage_data();
    void screensSpeakOneLanguage();
};

void TestTranslations::cleanup()
{
    // This also runs after a test that failed half-way, so the next one doesn't inherit its
    // language.
    QLocale::setDefault(QLocale::c());
    Translations::install(qApp, QLocale::c());
}

void TestTranslations::cataloguesTranslateEveryText_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("French") << "fr";
    QTest::newRow("English") << "en";
}

void TestTranslations::cataloguesTranslateEveryText()
{
    QFETCH(QString, language);
    const Catalogue committed = readCatalogue(cataloguePath(language));
    QVERIFY2(committed.problems.isEmpty(), qPrintable(committed.problems.join('\n')));
    QVERIFY(!committed.translations.isEmpty());

    // A text added to the code since the catalogue was last brought up to
    // date comes back unfinished from the translation tool.
    QTemporaryDir dir;
    const QString copy = dir.filePath("cardine_" + language + ".ts");
    QVERIFY(QFile::copy(cataloguePath(language), copy));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // The tool rewrites the file it is given, so it works on a copy. Dropping obsolete entries
    // lets the count below also reveal committed texts that the code no longer uses.
    lupdate.start(CARDINE_LUPDATE, {"-no-obsolete", "-locations", "none", CARDINE_SOURCE_DIR, "-ts", copy});
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
    const Catalogue updated = readCatalogue(copy);
    QVERIFY2(updated.problems.isEmpty(), qPrintable("not translated yet:\n" + updated.problems.join('\n')));
    QCOMPARE(updated.translations.size(), committed.translations.size());
}

void TestTranslations::languageFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("login");  // the login box's title
    QTest::addColumn<QString>("cancel"); // Qt's own text, from its catalogue

    QTest::newRow("France") << QLocale(QLocale::French, QLocale::France) << "fr"
                            << "Identification"
                            << "Annuler";
    QTest::newRow("Canada, French") << QLocale(QLocale::French, QLocale::Canada) << "fr"
                                    << "Identification"
                                    << "Annuler";
    QTest::newRow("United Kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "en"
                                    << "Sign in"
                                    << "Cancel";
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << "en"
                             << "Sign in"
                             << "Cancel";
    QTest::newRow("C") << QLocale::c() << "en"
                       << "Sign in"
                       << "Cancel";
}

void TestTranslations::languageFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, language);
    QFETCH(QString, login);
    QFETCH(QString, cancel);

    QCOMPARE(Translations::install(qApp, locale), language);
    // The key must match the source text in the code letter for letter. With no match translate()
    // returns the key itself, which no row expects.
    QCOMPARE(QCoreApplication::translate("LoginDialog", "Indentification"), login);
    // Here the key equals the English text, so it is the French rows that prove Qt's own catalogue
    // is loaded.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    // A second install replaces the first rather than stacking on it.
    Translations::install(qApp, locale);
    // One installation is two translators; stacking a second one would leave at least four.
    QCOMPARE(qApp->findChildren<QTranslator *>().size(), 2);
}

void TestTranslations::screensSpeakOneLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("save");

    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "en"
                            << "Identification" << QString::fromUtf8("Paramètres…") << "Enregistrer";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "fr"
                             << "Sign in" << QString::fromUtf8("Settings…") << "Save";
}

void TestTranslations::screensSpeakOneLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, other);
    QFETCH(QString, login);
    QFETCH(QString, settings);
    QFETCH(QString, save);

    // install() is called without a locale below, so the default has to be set before it.
    QLocale::setDefault(locale);
    const QString language = Translations::install(qApp);
    const QSet<QString> foreign = wordsOnlyIn(other, language);
    // With an empty set the final comparison would accept any text.
    QVERIFY(!foreign.isEmpty());

    QStringList texts;
    LoginDialog loginDialog;
    QCOMPARE(loginDialog.findChild<QGroupBox *>("groupBox")->title(), login);
    QCOMPARE(loginDialog.findChild<QPushButton *>("buttonSettings")->text(), settings);
    texts << textsOf(&loginDialog);
    ServerSettings serverSettings;
    texts << textsOf(&serverSettings);

    MainWindow window;
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Cardine — %1").arg(MainWindow::databaseLabel()));
    // A trigger may change what the window shows, so the texts are gathered again after each one.
    // An action with no name, such as a plain separator, is skipped.
    for (QAction *action : window.findChild<QToolBar *>("mainToolBar")->actions()) {
        if (!action->objectName().startsWith("action"))
            continue;
        action->trigger();
        QVERIFY(window.centralWidget());
        texts << textsOf(&window);
    }

    // Factories, so that each form is created only when its dialog is, after the language has been
    // installed.
    const QList<std::function<AbstractForm *()>> forms = {
        [] { return new ProtocoleForm; }, [] { return new PromoteurForm; }, [] { return new FullCentreForm; },
        [] { return new AnnuaireForm; },  [] { return new PatientForm; },
    };
    for (const auto &make : forms) {
        FormDialog dialog(make());
        QCOMPARE(dialog.findChild<QPushButton *>("saveButton")->text(), save);
        texts << textsOf(&dialog);
    }

    QStringList mixed;
    for (const QString &text : std::as_const(texts)) {
        const QSet<QString> words = wordsOf(text);
        if (words.intersects(foreign))
            mixed << QString("%1 [%2]").arg(text, QStringList((words & foreign).values()).join(", "));
    }
    // The main window is read once per action, so its lasting texts come up several times.
    mixed.removeDuplicates();
    QVERIFY2(mixed.isEmpty(), qPrintable("texts of the other language:\n" + mixed.join('\n')));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
