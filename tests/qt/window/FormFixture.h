// SPDX-License-Identifier: MIT
// The main window on a hive of its own, for one test at a time. The hive lives in a temporary
// folder that XDG_CONFIG_HOME points at as well, so nothing can reach a real user's hive.
#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string_view>

#include "HiveProbe.h"
#include "Lreset.h"
#include "SqliteHive.h"

class FormFixture {
  public:
    // Call from the test's init(): makes the folder and the hive (a failure fails the test).
    void setUp();
    // Call from the test's cleanup(): the window goes, then the hive, then the folder.
    void tearDown();

    lreset::SqliteHive& hive() { return *hive_; }
    lreset::testing::HiveProbe probe() { return lreset::testing::HiveProbe(*hive_); }

    // Builds the window on `hive` (the fixture's own, or one standing in front of it), asking
    // through `prompt`; shows and activates it and returns once its first paint has written a
    // line. Both must outlive the window.
    TForm1& open(lreset::Hive& hive, lreset::Prompt& prompt);
    TForm1& open(lreset::Prompt& prompt) { return open(*hive_, prompt); }
    // Builds the window as open() does, without showing it.
    TForm1& build(lreset::Prompt& prompt);

    TForm1& form() { return *form_; }
    // The message log, one entry per line.
    QStringList lines() const;
    // The values of the key at `path`, as HiveProbe::values gives them; none for a missing key.
    QStringList values(std::string_view path);

  private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<lreset::SqliteHive> hive_;
    std::unique_ptr<TForm1> form_;
};
