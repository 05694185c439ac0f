#pragma once
// The editor of one engine combination: its type, its members and their
// ranges. Bound to a live configuration, every valid change is stored and
// saved at once.
#include <QWidget>

#include <vector>

#include "engine/config/config.h"

class MixEngineTableModel;
class QComboBox;
class QLabel;
class QTableView;
class QToolButton;

class MixEngineWidget : public QWidget {
    Q_OBJECT
public:
    explicit MixEngineWidget(QWidget* parent = nullptr);
    ~MixEngineWidget() override;

    void setup(quorvel::Config* config);
    void addEngineList(const std::vector<quorvel::Config*>& configs);
    void clear();
    bool isValid() const;
    int getCombineType() const;
    std::vector<quorvel::MixConfig> getCombinedConfigList() const;
    void moveSelection(bool up);
    // Its owner's languageChange() calls it on a language switch.
    void languageChange();

    MixEngineTableModel* model = nullptr;
    quorvel::Config* config = nullptr;

signals:
    void signalDataChanged();

public slots:
    void saveDataChanged();
    void setupUI();

private:
    struct Form {
        QComboBox* typeComboBox = nullptr;
        QToolButton* upBtn = nullptr;
        QToolButton* downBtn = nullptr;
        QTableView* tableView = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* errorLabel = nullptr;
    } ui;

    void buildForm();
};
