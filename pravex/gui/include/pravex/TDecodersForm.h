#pragma once

#include <pravex/DecodersUnit.h>

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pravex {

/// "Dekodéry...": the installed decoders with a filter, the stack of the capture's decoders (bottom
/// first), and the channels and options of the entry picked in it. DecodersUnit decides; the dialog shows.
class TDecodersForm : public QDialog
{
public:
    /// Sets the stack up in the decoder library: nullopt when it would run, else why not.
    using StackCheck = std::function<std::optional<std::string>(const std::vector<DecoderRequest>&)>;

    explicit TDecodersForm(QWidget* parent = nullptr);
    ~TDecodersForm() override;

    /// Fills the dialog for one opening; `listError` says why no decoder is listed.
    void Load(std::vector<DecoderInfo> installed, std::vector<LineChoice> lines, std::vector<DecoderRequest> stack,
              const std::string& listError = {});
    /// The library's check made on "O.K." (none: only the dialog's own rules).
    void SetCheck(StackCheck check) { m_check = std::move(check); }
    /// The stack as edited; what "O.K." stores.
    std::vector<DecoderRequest> Stack() const;

    void FilterChange();
    void AddBtClick();
    void RemoveBtClick();
    /// An entry of the stack was picked: its channels and options are shown.
    void StackClick();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillStack(int select);
    void FillEntry();
    void UpdateButtons();
    void ShowProblem(const std::string& text);
    /// Clears (or updates) a shown message after a change, by the dialog's own rules.
    void RecheckProblem();

    std::unique_ptr<DecodersUnit> m_unit;
    StackCheck m_check;
    std::string m_listError;
    QLineEdit* m_filter = nullptr;
    QListWidget* m_decoders = nullptr;
    QPushButton* m_add = nullptr;
    QListWidget* m_stack = nullptr;
    QPushButton* m_remove = nullptr;
    QGroupBox* m_channelsBox = nullptr;
    QFormLayout* m_channels = nullptr;
    QGroupBox* m_optionsBox = nullptr;
    QFormLayout* m_options = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace pravex
