#pragma once

namespace nuvrela {

class ApiClient;
class SupabaseAuthClient;

// The process-wide hosted authentication client. Created on first read,
// owned by the application object; start-up initialises it (see
// SupabaseAuthClient.h) before anything else reads it.
SupabaseAuthClient *supabaseClientProvider();

// The process-wide backend client, created on first read from
// AppConfig::instance()->apiBaseUrl() with the hosted client as its session
// source. Owned by the application object.
ApiClient *apiClientProvider();

} // namespace nuvrela
