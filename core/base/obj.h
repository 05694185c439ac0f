#pragma once
// Root of the system's long-lived objects: a class name, a validity test,
// a text form and a console print.
#include <string>

namespace quorvel {

class Obj {
public:
    virtual ~Obj() = default;
    virtual const char* className() const { return "Obj"; }
    virtual bool isValid() const { return false; }
    virtual std::string toString() const { return std::string(); }
    virtual void printOut(const char* title) const;
};

}  // namespace quorvel
