#pragma once
// How one analysis-tree project grows and is evaluated: manual or automatic
// expansion, the limit of moves per position and the maximal ply, inner
// nodes evaluated or not, and the engine's timer.  It edits the record of
// the project manager in place and saves the manager after every change;
// without a record only the controls change (the new-project dialog copies
// them with setupParam).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpacerItem;
class QSpinBox;

namespace dpa {
class TreeRecord;
}

class DPASetupWidget : public QWidget {
    Q_OBJECT
public:
    explicit DPASetupWidget(QWidget* parent = nullptr);
    ~DPASetupWidget() override;

    // Shows the record without writing anything back; null forgets it.
    void setupRecord(dpa::TreeRecord* record);
    dpa::TreeRecord* getRecord() const { return record; }
    void updateRecord();
    // The controls into another record, not saved.
    void setupParam(dpa::TreeRecord* target) const;
    void updateUi();
    bool isValid() const { return true; }
    void languageChange();

signals:
    void signalDataChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void buildForm();
    void settingsChanged();
    void applyTopMode(int mode);

    dpa::TreeRecord* record = nullptr;
    Form* form = nullptr;
};
