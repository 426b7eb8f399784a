#include "list/collationkeys.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Texts whose order depends on every setting the collator has: accents,
// case, digits, punctuation and spaces, ligatures, composed and decomposed
// forms, other scripts, and long common beginnings.
QStringList awkwardTexts()
{
    QStringList texts = {QString(),
                         "a",
                         "A",
                         "á",
                         "a\u0301",
                         "à",
                         "â",
                         "ä",
                         "b",
                         "B",
                         "ab",
                         "aB",
                         "Ab",
                         "côte",
                         "coté",
                         "côté",
                         "cote",
                         "Cote",
                         "cœur",
                         "coeur",
                         "Œuvre",
                         "oeuvre",
                         "ß",
                         "ss",
                         "æ",
                         "ae",
                         "Ærø",
                         "ø",
                         "å",
                         "z",
                         "Z",
                         "zèbre",
                         "Zebre",
                         "1",
                         "01",
                         "2",
                         "10",
                         "9",
                         "100",
                         "item 2",
                         "item 10",
                         "item 02",
                         "-",
                         "_",
                         " ",
                         "a b",
                         "a-b",
                         "a_b",
                         "ab ",
                         "a\u0323\u0301",
                         "a\u0301\u0323",
                         "ﬁ",
                         "fi",
                         "Ⅳ",
                         "IV",
                         "١٢",
                         "12",
                         "日本",
                         "中文",
                         "😀",
                         "ǅ",
                         "Ω",
                         "ω",
                         "ς",
                         "σ",
                         "İ",
                         "ı",
                         "i",
                         "\t",
                         "Protocole 000123",
                         "Protocole 000124",
                         "Protocole 00123",
                         "Protocole 123a",
                         "protocole 123",
                         "Protocole 123 ",
                         "Étude de phase III, bras B",
                         "Etude de phase III, bras b"};
    // And random ones from the same kinds of characters.
    const QString alphabet = QString::fromUtf8("aAeEéÉèêëiIoOœŒuUcçC0123456789 -_,.'ßæøå");
    QRandomGenerator random(7);
    for (int i = 0; i < 250; ++i) {
        QString text;
        for (int length = int(random.bounded(1, 14)); length > 0; --length)
            text += alphabet.at(int(random.bounded(alphabet.size())));
        texts << text;
    }
    return texts;
}

// Keeps only the direction of a comparison: two comparers may answer 3 and 1 and still agree on
// the order.
int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

class TestCollationKeys : public QObject
{
    Q_OBJECT
private slots:
    void ordersAsQCollator_data();
    void ordersAsQCollator();
};

void TestCollationKeys::ordersAsQCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("French, numbers by value (the lists')") << QLocale(QLocale::French, QLocale::France) << true;
    QTest::newRow("French, digits one by one") << QLocale(QLocale::French, QLocale::France) << false;
    QTest::newRow("Swedish, numbers by value") << QLocale(QLocale::Swedish, QLocale::Sweden) << true;
    QTest::newRow("English, digits one by one") << QLocale(QLocale::English, QLocale::UnitedKingdom) << false;
}

void TestCollationKeys::ordersAsQCollator()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, numeric);
    QCollator collator(locale);
    collator.setNumericMode(numeric);
    const QStringList texts = awkwardTexts();
    // Half the keys made apart and appended, as the parts of a long column.
    CollationKeys keys(locale, numeric);
    CollationKeys second(locale, numeric);
    // With 327 texts half is 163. Text 163 is the first one in second, where its index is 0, and 0
    // + 163 gives back its place in the list.
    const qsizetype half = texts.size() / 2;
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(i < half ? keys.add(texts.at(i)) : second.add(texts.at(i)) + int(half), int(i));
    keys.append(second);
    QCOMPARE(keys.size(), int(texts.size()));
    for (int i = 0; i < keys.size(); ++i) {
        // Both orders of a pair are compared, and each text with itself, so a sign wrong in one
        // direction shows up too.
        for (int j = 0; j < keys.size(); ++j) {
            const int expected = sign(collator.compare(texts.at(i), texts.at(j)));
            if (sign(keys.compare(i, j)) != expected) {
                // Ends the test at the first pair that differs; the quotes make leading and
                // trailing spaces visible.
                QFAIL(qPrintable(QString("\"%1\" against \"%2\": %3, QCollator says %4")
                                     .arg(texts.at(i), texts.at(j))
                                     .arg(keys.compare(i, j))
                                     .arg(expected)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestCollationKeys)
#include "tst_collationkeys.moc"
