// The GBK texts the program holds, decoded at the seam, and what a bad byte does.
#include <QTest>
#include <optional>
#include <string>

#include "core/texts.h"
#include "platform/qt/gbk_text.h"
#include "ui/window.h"

class GbkTextTest : public QObject {
    Q_OBJECT

private slots:
    void heldTextsDecode_data() {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QString>("expected");
        // Each row pairs a held GBK text, copied into a QByteArray by its own length, with the
        // characters it must decode to.
        const auto row = [](const char* name, GbkText text, const char16_t* expected) {
            QTest::newRow(name) << QByteArray(text.data(), qsizetype(text.size())) << QString::fromUtf16(expected);
        };
        row("trapped, first piece", TrappedTextStart, u"猫被围住了！一共用了");
        row("trapped, last piece", TrappedTextEnd, u"步。");
        row("escaped", EscapedText, u"猫逃跑了！");
        row("game over title", GameOverTitle, u"游戏结束");
        const WindowDescription& window = mainWindowDescription();
        row("caption", window.caption, u"Quenmar");
        // Checked while the rows are built, so a menu of any other size fails here before the
        // indexed entries below can go out of range.
        QCOMPARE(window.menuEntryCount, 2);
        row("game menu", window.menu[0].title, u"游戏(&F)");
        row("start game item", window.menu[0].itemTitle, u"开始游戏(&S)");
        row("help menu", window.menu[1].title, u"帮助(&H)");
        row("about item", window.menu[1].itemTitle, u"关于(&A)");
    }

    // Both decoders must agree with the same expectation: gbkToUtf8 through its UTF-8 string,
    // fromGbk straight to QString.
    void heldTextsDecode() {
        QFETCH(QByteArray, gbk);
        QFETCH(QString, expected);
        const std::optional<std::string> utf8 = gbkToUtf8({gbk.constData(), std::size_t(gbk.size())});
        QVERIFY(utf8.has_value());
        QCOMPARE(QString::fromStdString(*utf8), expected);
        QCOMPARE(fromGbk({gbk.constData(), std::size_t(gbk.size())}), expected);
    }

    void badBytes_data() {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QString>("shown");
        // The literal is split after \xff so the B is not read as a further hex digit of that
        // escape.
        QTest::newRow("no GBK lead byte") << QByteArray("A\xff" "B") << QStringLiteral("A\uFFFDB");
        // A lone lead byte at the end has no second byte: the complete pair before it still
        // decodes, as the expected text shows, and the stray byte becomes U+FFFD.
        QTest::newRow("lead byte cut off at the end") << QByteArray("\xd3\xce\xcf") << QStringLiteral("游\uFFFD");
        // The newline is no valid second byte, so the lead byte alone becomes U+FFFD and the
        // newline survives as its own character instead of being swallowed.
        QTest::newRow("lead byte before an ASCII control")
            << QByteArray("\xd3\x0a") << QStringLiteral("\uFFFD\n");
    }

    // A bad byte is an error, not a character silently dropped; shown, it is U+FFFD.
    void badBytes() {
        QFETCH(QByteArray, gbk);
        QFETCH(QString, shown);
        // The same bytes go to both decoders: the strict one must give no value at all, while
        // fromGbk replaces what it cannot read.
        const GbkText text{gbk.constData(), std::size_t(gbk.size())};
        QVERIFY(!gbkToUtf8(text).has_value());
        QCOMPARE(fromGbk(text), shown);
    }

    void emptyAndAsciiTexts() {
        // Empty input gives an empty string, not an empty optional: only bad bytes give no value.
        // ASCII passes through unchanged.
        QCOMPARE(gbkToUtf8(""), std::optional<std::string>(""));
        QCOMPARE(gbkToUtf8("Quenmar (&Q) 12"), std::optional<std::string>("Quenmar (&Q) 12"));
    }
};

QObject* newGbkTextTest() { return new GbkTextTest; }

#include "gbk_text_test.moc"
