#pragma once

#include "AppServices.h"

#include <QException>

namespace nuvrela {

// Carries a failed start-up step through the start-up future.
class StartupException : public QException
{
public:
    explicit StartupException(StartupError error)
        : m_error(std::move(error))
    {
    }
    void raise() const override { throw *this; }
    StartupException *clone() const override { return new StartupException(*this); }
    const StartupError &error() const { return m_error; }

private:
    StartupError m_error;
};

} // namespace nuvrela
