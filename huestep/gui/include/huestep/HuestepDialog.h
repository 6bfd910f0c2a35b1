#pragma once

// Qt's headers first: moc cannot parse <compare> (from Rgb.h) when it meets it before them.
#include <QDialog>
#include <QRect>

#include <huestep/HuestepController.h>
#include <qtgui/DialogUnits.h>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace huestep {

/// The huestep dialog (template IDD_D1): a thin face over HuestepController. Every button and
/// menu entry goes through Command() with its control id, as the commands of the template do.
class HuestepDialog : public QDialog
{
    Q_OBJECT

public:
    enum CommandId {
        kColor1 = 101,
        kColor2 = 102,
        kReload = 103,
        kDumpHtml = 104,
        kQuit = 105,
        kColor1Box = 106,
        kColor2Box = 107,
        kTextBox = 108,
        kSymmetrical = 109,
        kSwapColors = 110,
        kClear = 111,
        kStayOnTop = 113,
        kValidHtml = 114,
        kAbout = 115,
        kCancel = 2,
    };

    /// Runs the dialog's initialisation at once: options, clipboard text, stay on top, focus.
    explicit HuestepDialog(HuestepController& controller, QWidget* parent = nullptr);

    /// Carries out one command of the dialog or its context menu.
    void Command(int id);

    /// The dialog units of the dialog's font, in which its controls are placed.
    const qtgui::DialogUnits& Units() const { return m_units; }

public slots:
    /// Esc and the close box end the dialog as "QUIT" does.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPushButton* AddButton(int id, const char* name, const QString& caption, QRect rect);
    QLineEdit* AddEdit(int id, const char* name, QRect rect);
    void ReadBoxes();
    void ShowBoxes();
    void SelectAllText();
    void ApplyStayOnTop();
    void ShowContextMenu(const QPoint& globalPos);

    HuestepController& m_controller;
    qtgui::DialogUnits m_units{0, 0}; // set from the dialog's font
    QLineEdit* m_textBox = nullptr;
    QLineEdit* m_color1Box = nullptr;
    QLineEdit* m_color2Box = nullptr;
    QCheckBox* m_symmetrical = nullptr;
};

} // namespace huestep
