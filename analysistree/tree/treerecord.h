#pragma once
// One analysis-tree project: its root, expansion and evaluation settings;
// and one tree file found on disk.
#include <atomic>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "core/base/enums.h"
#include "core/base/jsonable.h"

namespace dpa {

// A setting the tree's tick reads while the GUI thread may edit it.
template <typename T>
class Shared {
public:
    Shared(T x = T()) : v(x) {}
    Shared(const Shared& o) : v(o.v.load(std::memory_order_relaxed)) {}
    Shared& operator=(const Shared& o)
    {
        v.store(o.v.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    Shared& operator=(T x)
    {
        v.store(x, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return v.load(std::memory_order_relaxed); }

private:
    std::atomic<T> v;
};

class TreeRecord : public quorvel::Jsonable {
public:
    TreeRecord();

    const char* className() const override { return "TreeRecord"; }
    bool isValid() const override;
    std::string toString() const override;
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;

    // The tree file: dataPath, or <config>vka/quorvel-vka.<idx>.json.
    std::string getDataPath() const;
    // The configuration folder, ending with a separator.
    static std::string configFolder();

    int idx = -1;
    Shared<int> nodeCnt = 0;
    Shared<int> expandingMode = 1;
    Shared<int> topMode = 1;
    Shared<int> top = 10;
    Shared<int> depth = 0;
    Shared<int> moveTime = 0;
    Shared<int> timerMode = 0;
    Shared<int> maxPly = 20;
    bool active = false;
    bool hasNodes = false;
    bool selected = false;
    Shared<bool> internodes = false;
    std::string name;
    std::string fen;
    std::string dataPath;
    quorvel::ChessVariant variant;
    // Members of the project's entry this version does not read (a newer
    // version's), written back as they came; set only when it is read.
    Json::Value otherMembers;
};

class TreeJsonDataFileRecord {
public:
    void setPath(const std::string& path);

    std::string path;
    std::string fileName;
    std::string suffix;
    int idx = -1;
    int64_t lastWriteTime = -1;
    bool valid = false;
};

}  // namespace dpa
