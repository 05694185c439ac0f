#pragma once
// The result, cross and technical tables of a tournament's statistics, over
// player rows copied from the statistics object.
#include <QMutex>

#include <unordered_map>
#include <vector>

#include "game/stats/tourstats.h"
#include "uikit/models/myabstracttablemodel.h"

class TourResultTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit TourResultTableModel(QObject* parent = nullptr);

    // Null drops every row. rows: the players to show (the statistics' own
    // when not given).
    void setupTourStats(quorvel::TourStats* stats);
    void setupTourStats(quorvel::TourStats* stats, const std::vector<quorvel::TourPlayer>& rows);
    void sortTourPlayers(int column, bool ascending);
    static QString getScoreString(quorvel::ScoreResultType type, bool halfPoints, int value, int total);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QMutex mutex;
    std::vector<quorvel::TourPlayer> rows;
    quorvel::TourStats* stats = nullptr;
};

class TourCrossTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit TourCrossTableModel(QObject* parent = nullptr);

    void sortTourPlayers(int column, bool ascending);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A copy of the statistics' cross scores, taken once per update under
    // their lock; the cells then read it without locking.
    void copyCrossTable();

    const int maxColumns = 1024;
    QMutex mutex;
    std::vector<quorvel::TourPlayer> rows;
    quorvel::TourStats* stats = nullptr;
    std::unordered_map<std::string, quorvel::ScoreDetail> cross;
    bool crossCopied = false;

private:
    mutable std::string crossKey;   // GUI thread only, as every data() call
};

class TourTechResultTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit TourTechResultTableModel(QObject* parent = nullptr);

    void setResultVec(const std::vector<quorvel::TourPlayer>& players);
    // The technical figures shown; copied by the panel under the lock that
    // guards them, so data() never asks the statistics.
    void setTechStats(const std::unordered_map<std::string, quorvel::EngineTechStats>& figures);
    virtual void sort(int column, bool ascending);
    virtual void sort();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    quorvel::TourStats* stats = nullptr;
    std::vector<quorvel::TourPlayer> rows;
    std::unordered_map<std::string, quorvel::EngineTechStats> figures;

    static QMutex sharedMutex;
    static int sortColumn;
    static bool sortAscending;
    static quorvel::TourStats* sortStats;

private:
    const quorvel::EngineTechStats* figuresOf(const std::string& name) const;
};
