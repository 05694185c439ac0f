#pragma once
// Stockfish configured under the name "Stockfish" and the analysis game
// manager's engine log in one file without times, for as long as it lives.
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "common/testdata.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"

namespace qvgtest {

class StockfishWithLog {
public:
    StockfishWithLog() = default;
    StockfishWithLog(const StockfishWithLog&) = delete;
    StockfishWithLog& operator=(const StockfishWithLog&) = delete;
    ~StockfishWithLog()
    {
        if (!engine) return;
        quorvel::configMng.remove(engine->name);
        gameMng.logMode = gameMng.engineLogMode = false;
    }

    // False when Stockfish is not installed.
    bool start(const std::string& logPath)
    {
        const std::string program = findProgram("stockfish");
        if (program.empty()) return false;
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = "Stockfish";
        config->protocol = quorvel::Protocol::uci;
        config->command = program;
        config->detailsPending = false;
        quorvel::configMng.insert(config.get(), false);
        engine = std::move(config);
        gameMng.logMode = gameMng.engineLogMode = true;
        gameMng.engineLogOneFile = true;
        gameMng.engineLogShowTime = false;
        gameMng.engineLogPath = logPath;
        return true;
    }

    // The log's lines that hold the text, in order.
    QStringList linesWith(const QString& text) const
    {
        QFile file(QString::fromStdString(gameMng.engineLogPath));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList found;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            if (line.contains(text)) found << line;
        }
        return found;
    }

private:
    std::unique_ptr<quorvel::Config> engine;
};

}  // namespace qvgtest
