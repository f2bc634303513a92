// SPDX-License-Identifier: MIT
#include "FormFixture.h"

#include <QtTest>
#include <filesystem>

#include "CoolMemo.h"

void FormFixture::setUp() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // XDG_CONFIG_HOME is set before the hive is made, so anything that looks up the configuration
    // folder also lands in the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_->path()));
    hive_ = std::make_unique<lreset::SqliteHive>(std::filesystem::path(
        folder_->filePath(QStringLiteral("lyrano/hkcu.sqlite")).toStdString()));
}

void FormFixture::tearDown() {
    // The window goes first because it keeps references into the hive; the hive goes next because
    // its file lies in the folder.
    form_.reset();
    hive_.reset();
    folder_.reset();
}

TForm1& FormFixture::build(lreset::Prompt& prompt) {
    // Replacing form_ destroys any earlier window first; the window uses the fixture's own hive.
    form_ = std::make_unique<TForm1>(*hive_, prompt);
    return *form_;
}

TForm1& FormFixture::open(lreset::Hive& hive, lreset::Prompt& prompt) {
    form_ = std::make_unique<TForm1>(hive, prompt);
    form_->show();
    form_->activateWindow();
    // QVERIFY and QTRY_VERIFY return from their function on failure, so they run in a void lambda
    // and open can still return the form.
    [&] {
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QTRY_VERIFY(form_->Cool->lineCount() > 0);
    }();
    return *form_;
}

QStringList FormFixture::lines() const {
    // Empty lines are skipped, so blank lines never count as entries.
    return form_->Cool->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FormFixture::values(std::string_view path) {
    QStringList found;
    // Checking exists first makes a missing key give an empty list.
    if (probe().exists(path)) {
        for (const std::string& value : probe().values(path)) {
            found << QString::fromStdString(value);
        }
    }
    return found;
}
