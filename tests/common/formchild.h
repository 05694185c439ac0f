#pragma once
// A form widget found by its object name, as a test reaches a form the
// window keeps private; a missing one fails the test. Of two with the name
// (an inner widget's form may reuse it) the one nearest the owner wins.
#include <QObject>

#include <gtest/gtest.h>

namespace qvgtest {

template <class T>
T* formChild(const QObject& owner, const char* name)
{
    T* nearest = nullptr;
    int nearestDepth = 0;
    for (T* child : owner.findChildren<T*>(QString::fromLatin1(name))) {
        int depth = 0;
        for (const QObject* up = child; up && up != &owner; up = up->parent()) ++depth;
        if (!nearest || depth < nearestDepth) {
            nearest = child;
            nearestDepth = depth;
        }
    }
    if (!nearest) ADD_FAILURE() << "no form widget " << name;
    return nearest;
}

}  // namespace qvgtest
