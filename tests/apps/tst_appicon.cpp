/*
 * Checks that appIconPixmap draws a PNG or an SVG from its file, and returns a visible fallback at
 * once for a FIFO, a socket or a folder. Each row makes its file in a temporary directory. The
 * draw runs while an Unblocker armed for three seconds watches the path, and fired() reporting
 * true means the draw had waited on it.
 */
#include "Brimlark/apps/AppIcon.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestMain.h"

#include <QImage>
#include <QTemporaryDir>

// An application's icon named by a path is drawn from that file when it is a picture, and the
// fallback symbol is drawn at once when the name holds something no reader may wait on.
class TestAppIcon : public QObject {
    Q_OBJECT
private slots:
    void drawsIconFilesAndNeverWaitsOnOthers_data() {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QColor>("centre");
        QTest::newRow("a PNG") << "png" << QColor(Qt::red);
        QTest::newRow("an SVG") << "svg" << QColor(Qt::blue);
        // An invalid colour marks a row that must show the fallback rather than a file's colour.
        QTest::newRow("a FIFO") << "fifo" << QColor();
        QTest::newRow("a socket") << "socket" << QColor();
        QTest::newRow("a folder") << "folder" << QColor();
    }
    void drawsIconFilesAndNeverWaitsOnOthers() {
        QFETCH(QString, make);
        QFETCH(QColor, centre);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("icon.") + make);
        // SpecialFiles::make fills this for the socket row, and it is closed after the draw. It
        // stays -1 otherwise.
        int socket = -1;
        if (make == QLatin1String("png")) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path, "PNG"));
        } else if (make == QLatin1String("svg")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                       "<rect width=\"8\" height=\"8\" fill=\"#0000ff\"/></svg>");
        } else {
            const SpecialFiles::Kind kind = make == QLatin1String("fifo")     ? SpecialFiles::Kind::fifo
                                            : make == QLatin1String("socket") ? SpecialFiles::Kind::socket
                                                                              : SpecialFiles::Kind::folder;
            QVERIFY(SpecialFiles::make(kind, path, &socket));
        }
        QImage drawn;
        {
            const SpecialFiles::Unblocker unblocker(path, std::chrono::milliseconds(3000));
            // The 32 at scale 2.0 yields the 64-by-64 image checked below.
            drawn = appIconPixmap(path, 32, 20, 2.0).toImage();
            QVERIFY2(!unblocker.fired(), "the icon waited for the FIFO's writer");
        }
        if (socket >= 0)
            ::close(socket);
        QCOMPARE(drawn.size(), QSize(64, 64));
        const QColor middle = drawn.pixelColor(32, 32);
        // The fallback must be neither file colour and not transparent, which shows that something
        // was drawn.
        if (centre.isValid())
            QCOMPARE(middle, centre);
        else
            QVERIFY2(middle != QColor(Qt::red) && middle != QColor(Qt::blue) && middle.alpha() > 0,
                     qPrintable(middle.name(QColor::HexArgb)));
    }
};

BRIMLARK_TEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
