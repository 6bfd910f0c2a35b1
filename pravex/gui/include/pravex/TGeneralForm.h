#pragma once

#include <pravex/GeneralUnit.h>

#include <QDialog>
#include <QSpinBox>

#include <array>

class QButtonGroup;
class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace pravex {

/// A spin edit that, like the original control, turns text that is no number into its minimum
/// and an out-of-range number into the nearer end when it gives up the text.
class TSpinEdit : public QSpinBox
{
public:
    TSpinEdit(const SpinRange& range, QWidget* parent = nullptr);
    void fixup(QString& input) const override;

private:
    SpinRange m_range;
};

/// The settings dialog ("Obecná nastavení..."). Made once at start-up and kept: every opening
/// reloads the controls from the settings in force, and the tab last used stays shown.
class TGeneralForm : public QDialog
{
public:
    /// The effects (port, buffer, view, repaint) are the main window's; both must outlive the dialog.
    TGeneralForm(Analyzer& analyzer, GeneralCloseEffects& effects, QWidget* parent = nullptr);

    /// "Nastavení" → "Obecné...": modal; true when closed with "O.K.".
    bool Open();
    /// Opened after a failed allocation: as Open, but a new buffer size is only stored, for the
    /// caller to allocate (AnalyzerPrompts::ShowSettingsDialog).
    bool OpenAfterFailedAllocation();

    /// What the last closing with "O.K." did beyond storing the settings.
    GeneralCloseActions LastActions() const { return m_lastActions; }

    /// The controls as values, and back.
    GeneralFormValues Values();
    void SetValues(const GeneralFormValues& values);

    void FormShow();
    void triggeronClick();
    void fallClick();
    void riseClick();
    void BitBtn2Click();

    /// Ends the dialog; shown without Open (not modally), it closes at once, as Open does after the loop.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Run(bool reallocate);
    /// The closing: stores the controls and has the port, buffer and view redone as needed.
    void FormClose(int result, bool reallocate);
    QWidget* MakePortTab();
    QWidget* MakeSamplingTab();
    QWidget* MakeViewTab();
    QWidget* MakeTriggerTab();

    Analyzer& m_analyzer;
    GeneralCloseEffects& m_effects;
    /// Set while Open runs its modal loop: the closing then waits until the loop has ended, so that
    /// an allocation failing in it can open this dialog again.
    bool m_inModalLoop = false;
    GeneralCloseActions m_lastActions;

    QTabWidget* m_tabs = nullptr;
    QRadioButton* m_lpt1r = nullptr;
    QRadioButton* m_lpt2r = nullptr;
    QRadioButton* m_dataLinks = nullptr;
    QRadioButton* m_statusLinks = nullptr;
    QButtonGroup* m_buffers = nullptr;
    TSpinEdit* m_spinEdit3 = nullptr;
    QButtonGroup* m_shifts = nullptr;
    TSpinEdit* m_spinEdit1 = nullptr;
    TSpinEdit* m_spinEdit2 = nullptr;
    QCheckBox* m_showProgressBarCB = nullptr;
    QCheckBox* m_triggeron = nullptr;
    QButtonGroup* m_sources = nullptr;
    std::array<QRadioButton*, 9> m_sourceButtons{}; // index = source (0..7 lines, 8 "cokoliv")
    QCheckBox* m_fall = nullptr;
    QCheckBox* m_rise = nullptr;
    TSpinEdit* m_pretrigger = nullptr;
    TSpinEdit* m_timeout = nullptr;
};

} // namespace pravex
