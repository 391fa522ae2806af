/*
 * Declares the Designer plugin pair. QvWidgetPlugin answers every interface query from its Info
 * record, and QvDesignerPlugin, the collection Qt loads, returns the list of those entries.
 * initialize only records that it ran, and no entry is a container.
 */
#pragma once
// The widgets of the library for Qt Designer.
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QIcon>
#include <QObject>
#include <functional>

/// One widget of the widget box.
class QvWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    struct Info {
        QString className;
        QString objectName;   ///< of a widget dropped on a form
        QString toolTip;      ///< translated
        QString whatsThis;    ///< translated
        QIcon icon;
        QString properties;   ///< <property> elements of the dropped widget
        std::function<QWidget *(QWidget *)> create;
    };
    QvWidgetPlugin(Info info, QObject *parent);

    QString name() const override { return m_info.className; }
    QString group() const override;
    QString toolTip() const override { return m_info.toolTip; }
    QString whatsThis() const override { return m_info.whatsThis; }
    QString includeFile() const override;
    QIcon icon() const override { return m_info.icon; }
    bool isContainer() const override { return false; }
    // Every Info needs a create function, because calling an empty std::function throws
    // std::bad_function_call.
    QWidget *createWidget(QWidget *parent) override { return m_info.create(parent); }
    bool isInitialized() const override { return m_initialized; }
    void initialize(QDesignerFormEditorInterface *) override { m_initialized = true; }
    QString domXml() const override;

private:
    Info m_info;
    bool m_initialized = false;
};

/// The collection Designer loads.
class QvDesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit QvDesignerPlugin(QObject *parent = nullptr);
    // Returns a copy of the pointer list; the entries themselves stay owned by the collection.
    QList<QDesignerCustomWidgetInterface *> customWidgets() const override { return m_widgets; }

private:
    QList<QDesignerCustomWidgetInterface *> m_widgets;
};
