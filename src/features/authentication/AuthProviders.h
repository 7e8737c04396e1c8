#pragma once

namespace nuvrela {

class AuthNotifier;
class AuthRepository;

// The process-wide repository over supabaseClientProvider() and
// apiClientProvider(); created on first read, owned by the application object.
AuthRepository *authRepositoryProvider();

// The process-wide notifier; created on first read (the router's first build),
// owned by the application object.
AuthNotifier *authNotifierProvider();

} // namespace nuvrela
