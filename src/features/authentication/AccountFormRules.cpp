/*
 * Checks each form field on its own and returns a translated message, or an empty text when it
 * passes.
 */
#include "AccountFormRules.h"

namespace nuvrela {

QString AccountFormRules::emailError(const QString &text)
{
    return text.isEmpty() || !text.contains(QLatin1Char('@')) ? tr("Enter a valid email") : QString();
}

QString AccountFormRules::loginPasswordError(const QString &text)
{
    return text.size() < kMinimumPasswordLength ? tr("Password too short") : QString();
}

QString AccountFormRules::signupPasswordError(const QString &text)
{
    // The 6 is written out in the message, so it must change together with kMinimumPasswordLength.
    return text.size() < kMinimumPasswordLength ? tr("Password must be at least 6 characters") : QString();
}

QString AccountFormRules::displayNameError(const QString &text)
{
    return text.isEmpty() ? tr("Display name is required") : QString();
}

} // namespace nuvrela
