#pragma once
// A form widget found by its object name, as a test reaches a form the
// window keeps private; a missing one fails the test.
#include <QObject>

#include <gtest/gtest.h>

namespace qvgtest {

template <class T>
T* formChild(const QObject& owner, const char* name)
{
    T* child = owner.findChild<T*>(QString::fromLatin1(name));
    if (!child) ADD_FAILURE() << "no form widget " << name;
    return child;
}

}  // namespace qvgtest
