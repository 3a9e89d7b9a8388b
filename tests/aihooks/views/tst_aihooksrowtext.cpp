#include "Brimlark/aihooks/views/AIHooksRowText.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "tests/support/TestMain.h"

#include <QImage>

#include <memory>

namespace {

// At `ratio` device pixels a pixel, as on a scaled screen.
QImage painted(AIHooksRowText& text, int width, qreal ratio = 1) {
    text.resize(width, text.heightForWidth(width));
    QImage image(text.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(24, 24, 27));
    text.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Used as a list uses a row's text: its hints, its height at a few widths, then painted.
QImage measuredAndPainted(AIHooksRowText& text, int width) {
    (void)text.sizeHint();
    (void)text.minimumSizeHint();
    (void)text.heightForWidth(width / 2);
    (void)text.heightForWidth(width);
    return painted(text, width);
}

QPalette recoloured(QPalette palette, const QColor& color) {
    palette.setColor(QPalette::WindowText, color);
    return palette;
}

} // namespace

class TestAIHooksRowText : public QObject {
    Q_OBJECT
private slots:
    // A row's text keeps what it measured and laid out for each width, and the picture it painted;
    // after its text, width, font, colour, alignment or enabled state changes, or it paints for a screen of
    // another pixel ratio, it must measure and paint as one built that way from the start. A
    // stale height clips the text or leaves a gap; stale kept glyphs or a stale picture paint
    // the old words, colour or place, or blurred.
    void sizeAndPaintFollowTextWidthAndFont_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("changedText");
        QTest::addColumn<int>("changedWidth");
        const QString words = QStringLiteral("edit the file and run the tests again ");
        const QString shortText = QStringLiteral("editing file 12");
        QTest::newRow("one line, another line")
            << shortText << true << 400 << "text" << QStringLiteral("src/module_34.cpp") << 400;
        QTest::newRow("one line, a text that wraps")
            << shortText << true << 300 << "text" << words.repeated(3) << 300;
        QTest::newRow("wrapped, one line") << words.repeated(3) << true << 300 << "text" << shortText << 300;
        QTest::newRow("one line, the same length")
            << QStringLiteral("edit a.cpp") << true << 300 << "text" << QStringLiteral("edit b.cpp") << 300;
        QTest::newRow("one line, too narrow for it")
            << QStringLiteral("run the tests again") << true << 400 << "width" << QString() << 70;
        QTest::newRow("wrapped, wider") << words.repeated(3) << true << 150 << "width" << QString() << 500;
        QTest::newRow("wrapped, narrower") << words.repeated(3) << true << 500 << "width" << QString() << 160;
        QTest::newRow("one line, larger font") << shortText << true << 300 << "font" << QString() << 300;
        QTest::newRow("wrapped, larger font")
            << words.repeated(2) << true << 300 << "font" << QString() << 300;
        QTest::newRow("unwrapped, another text")
            << QStringLiteral("claude") << false << 120 << "text" << QStringLiteral("codex") << 120;
        QTest::newRow("unwrapped, larger font")
            << QStringLiteral("3 min. ago") << false << 120 << "font" << QString() << 120;
        QTest::newRow("one line, another colour") << shortText << true << 300 << "colour" << QString() << 300;
        QTest::newRow("wrapped, another colour")
            << words.repeated(3) << true << 300 << "colour" << QString() << 300;
        QTest::newRow("one line, a scaled screen") << shortText << true << 300 << "ratio" << QString() << 300;
        QTest::newRow("wrapped, a scaled screen")
            << words.repeated(3) << true << 300 << "ratio" << QString() << 300;
        QTest::newRow("one line, to the top of a taller label")
            << shortText << true << 300 << "top" << QString() << 300;
        QTest::newRow("wrapped, disabled")
            << words.repeated(3) << true << 300 << "disabled" << QString() << 300;
    }

    void sizeAndPaintFollowTextWidthAndFont() {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(int, width);
        QFETCH(QString, change);
        QFETCH(QString, changedText);
        QFETCH(int, changedWidth);
        QFont larger = BrimlarkTheme::monoRegular13();
        if (larger.pixelSize() > 0)
            larger.setPixelSize(larger.pixelSize() * 3 / 2);
        else
            larger.setPointSizeF(larger.pointSizeF() * 1.5);

        AIHooksRowText used(text, BrimlarkTheme::monoRegular13(), BrimlarkTheme::textPrimary(), nullptr,
                            wrap);
        if (change == QLatin1String("top"))
            used.setMinimumHeight(3 * QFontMetrics(used.font()).lineSpacing());
        // A disabled label paints in its palette's disabled colour.
        QPalette greyedOut = used.palette();
        greyedOut.setColor(QPalette::Disabled, QPalette::WindowText, BrimlarkTheme::textTertiary());
        used.setPalette(greyedOut);
        const QImage before = measuredAndPainted(used, width);
        // Painted twice as it is, it paints the same.
        QCOMPARE(painted(used, width), before);

        const QString finalText = change == QLatin1String("text") ? changedText : text;
        const QFont finalFont = change == QLatin1String("font") ? larger : BrimlarkTheme::monoRegular13();
        const QColor finalColor =
            change == QLatin1String("colour") ? BrimlarkTheme::warning() : BrimlarkTheme::textPrimary();
        const qreal ratio = change == QLatin1String("ratio") ? 2 : 1;
        if (change == QLatin1String("text"))
            used.setText(changedText);
        else if (change == QLatin1String("font"))
            used.setFont(larger);
        else if (change == QLatin1String("colour"))
            used.setPalette(recoloured(used.palette(), finalColor));
        else if (change == QLatin1String("disabled"))
            used.setEnabled(false);
        AIHooksRowText fresh(finalText, finalFont, finalColor, nullptr, wrap);
        if (change != QLatin1String("colour"))
            fresh.setPalette(greyedOut);
        fresh.setEnabled(used.isEnabled());
        if (change == QLatin1String("top")) {
            // As tall as before, the text moves up: only its place changed.
            fresh.setMinimumHeight(used.minimumHeight());
            for (AIHooksRowText* label : {&used, &fresh})
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }

        QCOMPARE(used.sizeHint(), fresh.sizeHint());
        QCOMPARE(used.minimumSizeHint(), fresh.minimumSizeHint());
        QCOMPARE(used.heightForWidth(changedWidth), fresh.heightForWidth(changedWidth));
        QCOMPARE(used.heightForWidth(width), fresh.heightForWidth(width));
        const QImage after = painted(used, changedWidth, ratio);
        QCOMPARE(after, painted(fresh, changedWidth, ratio));
        QVERIFY(after != before);
    }
};

BRIMLARK_TEST_MAIN(TestAIHooksRowText)
#include "tst_aihooksrowtext.moc"
