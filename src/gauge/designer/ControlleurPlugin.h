// SPDX-License-Identifier: MIT
// Qt Designer's entry to the gauge. Loading the plugin makes Designer the design environment:
// it installs the component registration hook and runs Register, and offers TControlleur in the
// widget box group under which Register placed it.
#pragma once

#include <QObject>
#include <QString>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace lreset {

class ControlleurPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

  public:
    explicit ControlleurPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override { return group_; }
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

  private:
    QString group_;
    bool initialized_ = false;
};

}  // namespace lreset
