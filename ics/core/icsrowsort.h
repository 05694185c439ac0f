#pragma once
// Sorts a list's row numbers a step at a time, so a 10,000-row list can be
// sorted between board lines: runs of rows are sorted, then merged pairwise,
// the clock looked at after each step. The merges keep equal rows in order.
#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <vector>

class IcsRowSort {
public:
    // less(a, b): row a goes before row b.
    using Less = std::function<bool(int, int)>;
    static constexpr int runLength = 256;

    void start(int rows, Less less);
    // Sorts until the clock has run budgetNs; true when the order is ready.
    bool run(const QElapsedTimer& clock, qint64 budgetNs);
    // Sorts to the end.
    void finish();
    // The sorted row numbers.
    const std::vector<int>& order() const { return rows; }

    // The list in that order, each row copied once.
    template <typename T>
    QList<T> apply(const QList<T>& list) const
    {
        QList<T> sorted;
        sorted.reserve(list.size());
        for (int row : rows) sorted.append(list.at(row));
        return sorted;
    }

private:
    bool step();

    Less less;
    std::vector<int> rows, merged;
    int width = 0;   // 0 while the runs are sorted, then the merged length
    int at = 0;      // the next run or pair
};
