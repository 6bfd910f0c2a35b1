#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

/// The modal dialogs of the tracer window, behind an interface so that tests can answer them.
class TracerDialogs
{
public:
    virtual ~TracerDialogs() = default;
    /// A file to load, or an empty text when the user cancelled.
    virtual QString GetOpenFileName(QWidget* parent) = 0;
    /// A file to save to, or an empty text when the user cancelled.
    virtual QString GetSaveFileName(QWidget* parent) = 0;
    /// The colour picked, or nothing when the user cancelled.
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

/// The real dialogs: Qt's file and colour dialogs and a message box.
class QtTracerDialogs final : public TracerDialogs
{
public:
    QString GetOpenFileName(QWidget* parent) override;
    QString GetSaveFileName(QWidget* parent) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
    void ShowError(QWidget* parent, const QString& text) override;
};
