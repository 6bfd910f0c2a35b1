#pragma once

#include <pravex/ColorsUnit.h>

#include <QColor>
#include <QDialog>
#include <QFrame>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pravex {

/// The screen colour of a pravex colour (system colours in the classic scheme).
QColor ToQColor(TColor color);
/// A chosen colour as a plain pravex colour (0x00BBGGRR).
TColor FromQColor(const QColor& color);

/// A raised panel showing one colour; a click on it runs the handler.
class ColorSwatch : public QFrame
{
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    void SetColor(TColor color);
    TColor Color() const { return m_color; }
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor m_color = 0;
};

/// The colours and names dialog ("Barvy & názvy grafů"). Made once at start-up and kept; every
/// opening lays it out for the input mode in force and fills it from the shared values.
class TColorsForm : public QDialog
{
public:
    /// The platform's colour chooser: the colour picked, or nothing when the user cancelled.
    using ColorChooser = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;

    /// `repaint` redraws the main window's waveforms. The analyzer must outlive the dialog.
    TColorsForm(Analyzer& analyzer, std::function<void()> repaint, QWidget* parent = nullptr);

    /// "Nastavení" → "Barvy a názvy..." (and a double click on the traces): modal; true on "O.K.".
    bool Open();
    /// Replaces the chooser (QColorDialog by default).
    void SetColorChooser(ColorChooser chooser) { m_chooser = std::move(chooser); }

    /// The controls as values.
    ColorsFormValues Values() const;

    void FormShow();
    void SwatchClick(ColorSwatch* swatch);
    void BitBtn1Click();
    void BitBtn3Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Repaint();

    Analyzer& m_analyzer;
    std::function<void()> m_repaint;
    ColorChooser m_chooser;
    /// The chooser opens with the colour picked last, not the swatch's.
    QColor m_lastChosen = Qt::black;

    std::array<QLabel*, 8> m_rowLabels{};
    std::array<QLineEdit*, 8> m_names{};
    std::array<ColorSwatch*, 8> m_lines{};
    QFrame* m_bevel1 = nullptr;
    QFrame* m_bevel4 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    ColorSwatch* m_background = nullptr;
    ColorSwatch* m_cursCol = nullptr;
    QPushButton* m_bitBtn1 = nullptr;
    QPushButton* m_bitBtn3 = nullptr;
    QPushButton* m_bitBtn2 = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace pravex
