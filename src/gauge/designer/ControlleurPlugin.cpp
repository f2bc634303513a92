// SPDX-License-Identifier: MIT
#include "ControlleurPlugin.h"

#include "Controlleur.h"
#include "RegisterComponents.h"

#include <QIcon>

namespace lreset {

ControlleurPlugin::ControlleurPlugin(QObject* parent) : QObject(parent) {
    // Designer asks for the group while it builds its widget box, before any initialize():
    // register at load so the group is known by then.
    setRegisterComponentsHook(
        [this](const QString& page, const std::vector<const QMetaObject*>& classes) {
            for (const QMetaObject* meta : classes) {
                if (meta == &TControlleur::staticMetaObject) {
                    group_ = page;
                }
            }
        });
    Register();
}

QString ControlleurPlugin::name() const {
    return QString::fromLatin1(TControlleur::staticMetaObject.className());
}

QString ControlleurPlugin::toolTip() const {
    return QStringLiteral("Jauge TControlleur");
}

QString ControlleurPlugin::whatsThis() const {
    return QStringLiteral(
        "A framed two-colour bar with an elliptical knob placed by Position between Min and Max.");
}

QString ControlleurPlugin::includeFile() const {
    return QStringLiteral("Controlleur.h");
}

QIcon ControlleurPlugin::icon() const {
    return {};
}

QWidget* ControlleurPlugin::createWidget(QWidget* parent) {
    return new TControlleur(parent);
}

void ControlleurPlugin::initialize(QDesignerFormEditorInterface*) {
    initialized_ = true;
}

// Every property of the gauge is listed, so Designer marks each as set and writes all of them,
// Range included, into every form: a form then carries the whole state of each gauge.
QString ControlleurPlugin::domXml() const {
    return QStringLiteral(R"(<ui language="c++">
 <widget class="lreset::TControlleur" name="controlleur">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>40</width><height>20</height></rect>
  </property>
  <property name="ColorLeft" stdset="0"><color><red>0</red><green>0</green><blue>0</blue></color></property>
  <property name="ColorRight" stdset="0"><color><red>0</red><green>0</green><blue>0</blue></color></property>
  <property name="ColorPen" stdset="0"><color><red>0</red><green>0</green><blue>0</blue></color></property>
  <property name="ColorLeftSystem" stdset="0"><enum>lreset::TControlleur::NoSystemColor</enum></property>
  <property name="ColorRightSystem" stdset="0"><enum>lreset::TControlleur::NoSystemColor</enum></property>
  <property name="ColorPenSystem" stdset="0"><enum>lreset::TControlleur::NoSystemColor</enum></property>
  <property name="Min"><number>0</number></property>
  <property name="Max"><number>100</number></property>
  <property name="Position" stdset="0"><number>50</number></property>
  <property name="BorderWidth" stdset="0"><number>1</number></property>
  <property name="Range"><point><x>0</x><y>100</y></point></property>
 </widget>
</ui>
)");
}

}  // namespace lreset
