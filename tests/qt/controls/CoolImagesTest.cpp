// SPDX-License-Identifier: MIT
// TCoolImages: reading pictures from files, the failures its caller turns into a start-up
// failure, and the bitmap copy made again when a picture changes.
#include <QtTest>

#include <QTemporaryDir>

#include "ControlsTestSupport.h"
#include "CoolImages.h"

using namespace controls_test;

// The test functions share one temporary directory, so each row writes its file under its own
// name; QTemporaryDir deletes the directory and its files when the test object is destroyed.
class CoolImagesTest : public QObject {
    Q_OBJECT

  private slots:
    void readsPictureAtFullSize_data();
    void readsPictureAtFullSize();
    void unreadablePictureIsNullWithTheReason_data();
    void unreadablePictureIsNullWithTheReason();
    void bitmapFollowsPicture();

  private:
    QTemporaryDir dir_;
};

void CoolImagesTest::readsPictureAtFullSize_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << QStringLiteral("png");
    // The wallpaper is a JPEG: this also proves the JPEG plugin is there.
    QTest::newRow("jpeg") << QStringLiteral("jpg");
}

void CoolImagesTest::readsPictureAtFullSize() {
    QFETCH(QString, format);
    const QString path = dir_.filePath(QStringLiteral("wall.") + format);
    // The save has to succeed first; otherwise a failed read would point at the wrong cause.
    QVERIFY(testWallpaper(350, 350).save(path));

    TCoolImages images;
    // A null picture is added first so it takes index 0. The picture read from the file must then
    // come back as index 1, which shows that add returns the index the picture landed at and does
    // not skip null pictures.
    images.add(QImage());
    QCOMPARE(images.add(TCoolImages::readPicture(path)), 1);
    QCOMPARE(images.count(), 2);
    QCOMPARE(images.picture(1).size(), QSize(350, 350));
    QCOMPARE(images.bitmap(1).size(), QSize(350, 350));
}

void CoolImagesTest::unreadablePictureIsNullWithTheReason_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing file") << QStringLiteral("missing.jpg") << QByteArray();
    QTest::newRow("not a picture")
        << QStringLiteral("noise.jpg")
        << QByteArray::fromHex("FFD8FF01") + QByteArray(" not a JPEG at all");
    QTest::newRow("empty file") << QStringLiteral("empty.jpg") << QByteArray("");
}

void CoolImagesTest::unreadablePictureIsNullWithTheReason() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(name);
    // The missing-file row writes nothing, so its path stays absent. The other rows write their
    // bytes inside this block, and the QFile closes at the end of the block, before readPicture
    // opens the path.
    if (name != QStringLiteral("missing.jpg")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString why;
    QVERIFY(TCoolImages::readPicture(path, &why).isNull());
    // The reason must name the path that failed, so the message can be shown to the user as it is.
    QVERIFY2(why.contains(path), qPrintable(why));
    // The reason argument is optional: without it the read still fails with a null picture.
    QVERIFY(TCoolImages::readPicture(path).isNull());
}

void CoolImagesTest::bitmapFollowsPicture() {
    TCoolImages images;
    images.add(testWallpaper(10, 10));
    // The spy is attached after add, so it counts only the signals sent by setPicture.
    QSignalSpy changed(&images, &TCoolImages::changed);

    QImage plain(7, 5, QImage::Format_RGB32);
    plain.fill(QColor(9, 8, 7));
    // Replacing picture 0 sends changed once and rebuilds the bitmap from the new picture: 7 x 5,
    // coloured (9, 8, 7).
    images.setPicture(0, plain);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(images.bitmap(0).size(), QSize(7, 5));
    QCOMPARE(images.bitmap(0).toImage().pixelColor(3, 3), QColor(9, 8, 7));

    images.setPicture(0, QImage());
    QVERIFY(images.bitmap(0).isNull());

    // An index past the end changes nothing: the count stays 1. Reading index -1 or 1 gives null
    // images rather than failing.
    images.setPicture(5, plain);
    QCOMPARE(images.count(), 1);
    QVERIFY(images.bitmap(-1).isNull());
    QVERIFY(images.picture(1).isNull());
}

QTEST_MAIN(CoolImagesTest)
#include "CoolImagesTest.moc"
