// SPDX-License-Identifier: MIT
// Lreset.ui, the form Qt Designer edits and the Qt window is built from, read as XML and held
// to the form data (kLresetForm) that the Windows window is built from: the same widgets in the
// same order, each compared property the same, nothing set that the data does not hold, the
// same tab order. A property the .ui leaves out is the control's default, as uic leaves it.
#include <QFile>
#include <QLabel>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "CoolBtn.h"
#include "CoolMemo.h"
#include "CoolPanel.h"
#include "LresetForm.h"

namespace {

using lreset::kLresetForm;

// A property's value as text: a leaf element's text (a set's flags without their scope, in
// order), a compound one's attributes and children as "name=value, ...", a font as fontText
// writes it.
using Properties = std::map<QString, QString>;

struct UiWidget {
    QString className;
    QString name;
    QString parent;  // the widget it lies in; empty for the form itself
    Properties properties;
};

struct UiLayout {
    QString owner;
    Properties properties;
    QStringList widgets;
};

struct UiFile {
    QString formClass;
    QList<UiWidget> widgets;  // in the file's order
    QList<UiLayout> layouts;
    QStringList tabStops;
};

QString str(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A font as the form data holds it: face, height in pixels as GDI takes it, style.
QString fontText(const QString& face, int height, bool bold, bool italic) {
    QString text = QStringLiteral("%1, %2 px").arg(face).arg(height);
    text += bold ? QStringLiteral(", bold") : QString();
    text += italic ? QStringLiteral(", italic") : QString();
    return text;
}

QString fontText(const lreset::FormFont& font) {
    return fontText(str(font.face), font.height, font.bold, font.italic);
}

QString boundsText(const lreset::FormBounds& bounds) {
    return QStringLiteral("x=%1, y=%2, width=%3, height=%4")
        .arg(bounds.left)
        .arg(bounds.top)
        .arg(bounds.width)
        .arg(bounds.height);
}

QString sizeText(int width, int height) {
    return QStringLiteral("width=%1, height=%2").arg(width).arg(height);
}

// "Qt::AlignTop|Qt::AlignLeft" and "AlignLeft|AlignTop" alike give "AlignLeft|AlignTop".
QString flagsText(const QString& flags) {
    QStringList names;
    for (const QString& flag : flags.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        names << flag.section(QStringLiteral("::"), -1).trimmed();
    }
    names.sort();
    return names.join(QLatin1Char('|'));
}

class UiReader {
  public:
    explicit UiReader(QIODevice* file) : xml_(file) {}

    // Reads the whole file; on a failure, *error says where and why.
    UiFile read(QString* error) {
        UiFile ui;
        if (xml_.readNextStartElement() && xml_.name() == u"ui") {
            while (xml_.readNextStartElement()) {
                if (xml_.name() == u"class") {
                    ui.formClass = xml_.readElementText();
                } else if (xml_.name() == u"widget") {
                    readWidget(QString(), &ui);
                } else if (xml_.name() == u"tabstops") {
                    while (xml_.readNextStartElement()) {
                        ui.tabStops << xml_.readElementText();
                    }
                } else {
                    xml_.skipCurrentElement();
                }
            }
        } else {
            xml_.raiseError(QStringLiteral("not a Qt Designer form"));
        }
        if (xml_.hasError()) {
            *error = QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(xml_.errorString());
        }
        return ui;
    }

  private:
    QString attribute(const char* name) const {
        return xml_.attributes().value(QLatin1StringView(name)).toString();
    }

    // At <widget>: reads it and all it holds, and returns its name.
    QString readWidget(const QString& parent, UiFile* ui) {
        const qsizetype index = ui->widgets.size();
        ui->widgets.append(UiWidget{attribute("class"), attribute("name"), parent, {}});
        const QString name = ui->widgets[index].name;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"property") {
                const QString property = attribute("name");
                ui->widgets[index].properties[property] = readValue();
            } else if (xml_.name() == u"widget") {
                readWidget(name, ui);
            } else if (xml_.name() == u"layout") {
                readLayout(name, ui);
            } else {
                xml_.skipCurrentElement();
            }
        }
        return name;
    }

    // At <layout>: its properties and the widgets of its items, which lie in `owner`.
    void readLayout(const QString& owner, UiFile* ui) {
        UiLayout layout{owner, {}, {}};
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"property") {
                const QString property = attribute("name");
                layout.properties[property] = readValue();
            } else if (xml_.name() == u"item") {
                while (xml_.readNextStartElement()) {
                    if (xml_.name() == u"widget") {
                        layout.widgets << readWidget(owner, ui);
                    } else {
                        layout.widgets << QStringLiteral("<%1>").arg(xml_.name());
                        xml_.skipCurrentElement();
                    }
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
        ui->layouts << layout;
    }

    // At <property>: its one value element as text. A leaf's attributes (notr...) say nothing
    // of the value; a compound's (a size policy's) do.
    QString readValue() {
        QString text;
        if (xml_.readNextStartElement()) {
            const QString kind = xml_.name().toString();
            if (kind == u"font") {
                text = readFont();
            } else if (kind == u"set" || kind == u"enum") {
                text = flagsText(xml_.readElementText());
            } else {
                QStringList parts;
                for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
                    parts << QStringLiteral("%1=%2").arg(attribute.name(), attribute.value());
                }
                QStringList children;
                while (!xml_.atEnd()) {
                    const QXmlStreamReader::TokenType token = xml_.readNext();
                    if (token == QXmlStreamReader::StartElement) {
                        const QString part = xml_.name().toString();
                        children << QStringLiteral("%1=%2").arg(part, xml_.readElementText());
                    } else if (token == QXmlStreamReader::Characters) {
                        text += xml_.text();
                    } else if (token == QXmlStreamReader::EndElement) {
                        break;
                    }
                }
                if (!children.isEmpty()) {
                    text = (parts + children).join(QStringLiteral(", "));
                }
            }
            xml_.skipCurrentElement();  // to </property>
        }
        return text;
    }

    // At <font>: the font as fontText writes it, a point size turned into pixels as the
    // platform turns it (rounded to the nearest) at the form's resolution; anything else the
    // font sets is added as "name=value".
    QString readFont() {
        QString face;
        int height = 0;
        bool bold = false;
        bool italic = false;
        QStringList other;
        while (xml_.readNextStartElement()) {
            const QString part = xml_.name().toString();
            const QString value = xml_.readElementText();
            if (part == u"family") {
                face = value;
            } else if (part == u"pointsize") {
                height = -qRound(value.toDouble() * kLresetForm.pixelsPerInch / 72.0);
            } else if (part == u"bold") {
                bold = value == u"true";
            } else if (part == u"italic") {
                italic = value == u"true";
            } else {
                other << QStringLiteral("%1=%2").arg(part, value);
            }
        }
        other.prepend(fontText(face, height, bold, italic));
        return other.join(QStringLiteral(", "));
    }

    QXmlStreamReader xml_;
};

}  // namespace

namespace {

// uic's root widget; the window names itself Form1 once set up.
const QString kRoot = QStringLiteral("Form");

QString number(qint64 value) {
    return QString::number(value);
}

// What Lreset.ui must hold for the form data: each widget in creation order, with every
// property the test compares.
QList<UiWidget> expectedWidgets() {
    const lreset::LresetForm& form = kLresetForm;
    const QString panel = str(form.CoolPanel1.control.name);
    // The panel inherits the window's font; the logo, the panel and the memo show no hint.
    const QString noHint;
    std::map<const lreset::FormControl*, UiWidget> controls;
    controls[&form.CoolPanel1.control] = {QStringLiteral("TCoolPanel"),
                                          panel,
                                          kRoot,
                                          {{"geometry", boundsText(form.CoolPanel1.control.bounds)},
                                           {"font", fontText(form.font)},
                                           {"toolTip", noHint},
                                           {"Color", number(form.CoolPanel1.color)},
                                           {"idWallpaper", number(form.CoolPanel1.idWallpaper)}}};
    // The logo's picture lies at its top-left corner, as the form draws it.
    controls[&form.Image1.control] = {QStringLiteral("QLabel"),
                                      str(form.Image1.control.name),
                                      panel,
                                      {{"geometry", boundsText(form.Image1.control.bounds)},
                                       {"toolTip", noHint},
                                       {"alignment", QStringLiteral("AlignLeft|AlignTop")}}};
    for (const lreset::FormButton* button : {&form.Reinit, &form.CoolBtn2, &form.CoolBtn1}) {
        controls[&button->control] = {
            QStringLiteral("TCoolBtn"),
            str(button->control.name),
            panel,
            {{"geometry", boundsText(button->control.bounds)},
             {"text", str(button->caption)},
             {"toolTip", str(button->hint)},
             {"toolTipDuration", number(form.hintHidePauseMs)},
             {"font", fontText(button->font)},
             {"FontColor", number(button->font.color)},
             {"ColorStart", number(button->colorStart)},
             {"ColorEnd", number(button->colorEnd)},
             {"ShadowColor", number(button->shadowColor)},
             {"Color", number(button->color)},
             {"Options",
              button->paintGradiently ? QStringLiteral("ocPaintGradiently") : QString()}}};
    }
    controls[&form.Cool.control] = {QStringLiteral("TCoolMemo"),
                                    str(form.Cool.control.name),
                                    panel,
                                    {{"geometry", boundsText(form.Cool.control.bounds)},
                                     {"toolTip", noHint},
                                     {"font", fontText(form.Cool.font)},
                                     {"FontColor", number(form.Cool.font.color)}}};

    // The window: a fixed size, since the tool window cannot be resized.
    const QString client = sizeText(form.clientWidth, form.clientHeight);
    QList<UiWidget> widgets{
        {QStringLiteral("QWidget"),
         kRoot,
         QString(),
         {{"windowTitle", str(form.caption)},
          {"geometry",
           boundsText({form.designLeft, form.designTop, form.clientWidth, form.clientHeight})},
          {"minimumSize", client},
          {"maximumSize", client},
          {"sizePolicy", QStringLiteral("hsizetype=Fixed, vsizetype=Fixed, horstretch=0, "
                                        "verstretch=0")},
          {"font", fontText(form.font)}}}};
    for (const lreset::FormControl* control : form.controls()) {
        widgets << controls.at(control);
    }
    return widgets;
}

// A fresh widget of `className`, for the defaults of what the .ui leaves out.
std::unique_ptr<QWidget> freshWidget(const QString& className) {
    const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers{
        {QStringLiteral("QWidget"), [] { return std::make_unique<QWidget>(); }},
        {QStringLiteral("QLabel"), [] { return std::make_unique<QLabel>(); }},
        {QStringLiteral("TCoolPanel"), [] { return std::make_unique<TCoolPanel>(); }},
        {QStringLiteral("TCoolBtn"), [] { return std::make_unique<TCoolBtn>(); }},
        {QStringLiteral("TCoolMemo"), [] { return std::make_unique<TCoolMemo>(); }},
    };
    const auto maker = makers.find(className);
    return maker == makers.end() ? nullptr : maker->second();
}

const UiWidget* findWidget(const UiFile& ui, const QString& name) {
    for (const UiWidget& widget : ui.widgets) {
        if (widget.name == name) {
            return &widget;
        }
    }
    return nullptr;
}

// The widget's place when the .ui gives none: the whole of its parent's client area, when it
// is the only item of a layout of its parent without margins or spacing; else none.
std::optional<QString> fillingGeometry(const UiFile& ui, const UiWidget& widget) {
    const UiWidget* parent = findWidget(ui, widget.parent);
    if (parent == nullptr || !parent->properties.contains(QStringLiteral("geometry"))) {
        return std::nullopt;
    }
    const Properties tight{{"spacing", "0"},
                           {"leftMargin", "0"},
                           {"topMargin", "0"},
                           {"rightMargin", "0"},
                           {"bottomMargin", "0"}};
    for (const UiLayout& layout : ui.layouts) {
        if (layout.owner == parent->name && layout.widgets == QStringList{widget.name} &&
            layout.properties == tight) {
            static const QRegularExpression size(QStringLiteral("width=(\\d+), height=(\\d+)$"));
            const QRegularExpressionMatch match =
                size.match(parent->properties.at(QStringLiteral("geometry")));
            return boundsText({0, 0, match.captured(1).toInt(), match.captured(2).toInt()});
        }
    }
    return std::nullopt;
}

// `property` of `widget` as the Qt window gets it from the .ui: its value there; else, for a
// font, its parent's; for the place, the layout's; else the widget's default.
QString effectiveValue(const UiFile& ui, const UiWidget& widget, const QString& property) {
    if (const auto set = widget.properties.find(property); set != widget.properties.end()) {
        return set->second;
    }
    if (property == u"font") {
        const UiWidget* parent = findWidget(ui, widget.parent);
        return parent != nullptr ? effectiveValue(ui, *parent, property)
                                 : QStringLiteral("(the application's)");
    }
    if (property == u"geometry") {
        return fillingGeometry(ui, widget).value_or(QStringLiteral("(no place)"));
    }
    const std::unique_ptr<QWidget> fresh = freshWidget(widget.className);
    if (fresh == nullptr) {
        return QStringLiteral("(unknown class %1)").arg(widget.className);
    }
    const QMetaObject* meta = fresh->metaObject();
    const int index = meta->indexOfProperty(qPrintable(property));
    if (index < 0) {
        return QStringLiteral("(no such property)");
    }
    const QMetaProperty metaProperty = meta->property(index);
    const QVariant value = metaProperty.read(fresh.get());
    if (metaProperty.isEnumType()) {
        return flagsText(QString::fromLatin1(
            metaProperty.enumerator().valueToKeys(*static_cast<const int*>(value.constData()))));
    }
    return value.toString();
}

}  // namespace

class LresetUiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void widgetsAreTheControlsInCreationOrder();
    void eachPropertyIsTheFormDatas_data();
    void eachPropertyIsTheFormDatas();
    void uiSetsNothingTheFormDataDoesNotHold();
    void tabOrderIsTheFormDatas();

  private:
    UiFile ui_;
};

void LresetUiTest::initTestCase() {
    QFile file(QStringLiteral(LRESET_FORM_UI));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QString error;
    ui_ = UiReader(&file).read(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void LresetUiTest::widgetsAreTheControlsInCreationOrder() {
    QCOMPARE(ui_.formClass, QStringLiteral("TForm1"));
    const auto describe = [](const QList<UiWidget>& widgets) {
        QStringList list;
        for (const UiWidget& widget : widgets) {
            list << QStringLiteral("%1 %2 in %3").arg(widget.className, widget.name, widget.parent);
        }
        return list;
    };
    QCOMPARE(describe(ui_.widgets), describe(expectedWidgets()));
}

void LresetUiTest::eachPropertyIsTheFormDatas_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");
    for (const UiWidget& widget : expectedWidgets()) {
        for (const auto& [property, value] : widget.properties) {
            QTest::addRow("%s.%s", qPrintable(widget.name), qPrintable(property))
                << widget.name << property << value;
        }
    }
}

void LresetUiTest::eachPropertyIsTheFormDatas() {
    QFETCH(QString, widget);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    const UiWidget* found = findWidget(ui_, widget);
    QVERIFY2(found != nullptr, qPrintable(widget + QStringLiteral(" is not in Lreset.ui")));
    QCOMPARE(effectiveValue(ui_, *found, property), expected);
}

// A property the .ui sets that the form data has no value for would show in one build only.
void LresetUiTest::uiSetsNothingTheFormDataDoesNotHold() {
    QStringList strays;
    const QList<UiWidget> expected = expectedWidgets();
    for (const UiWidget& widget : ui_.widgets) {
        const auto known = std::find_if(expected.begin(), expected.end(),
                                        [&](const UiWidget& e) { return e.name == widget.name; });
        for (const auto& [property, value] : widget.properties) {
            if (known == expected.end() || !known->properties.contains(property)) {
                strays << QStringLiteral("%1.%2 = %3").arg(widget.name, property, value);
            }
        }
    }
    // The one layout makes the panel fill the window, which its place already says.
    for (const UiLayout& layout : ui_.layouts) {
        const UiWidget* first =
            layout.widgets.size() == 1 ? findWidget(ui_, layout.widgets[0]) : nullptr;
        if (first == nullptr || !fillingGeometry(ui_, *first)) {
            strays << QStringLiteral("a layout in %1 holding %2")
                          .arg(layout.owner, layout.widgets.join(QStringLiteral(", ")));
        }
    }
    QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QStringLiteral("; "))));
}

void LresetUiTest::tabOrderIsTheFormDatas() {
    std::vector<const lreset::FormControl*> stops;
    for (const lreset::FormControl* control : kLresetForm.controls()) {
        if (control->tabOrder != lreset::FormControl::kNoTabStop) {
            stops.push_back(control);
        }
    }
    std::ranges::sort(stops, {}, &lreset::FormControl::tabOrder);
    QStringList expected;
    for (const lreset::FormControl* control : stops) {
        expected << str(control->name);
    }
    QCOMPARE(ui_.tabStops, expected);
}

QTEST_MAIN(LresetUiTest)
#include "LresetUiTest.moc"
