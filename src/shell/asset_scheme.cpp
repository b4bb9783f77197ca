// The asset protocol: answers every request of our scheme from the embedded page table.
#include <libsoup/soup.h>

#include <string>

#include "config/app_config.hpp"
#include "shell/asset_response.hpp"
#include "shell/shell_impl.hpp"

namespace dv::shell {

namespace {

void answer_request(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto* answer = new AssetResponse(asset_response_for(uri != nullptr ? uri : ""));
  // The stream reads the body in place; the answer lives until the stream lets go of it.
  GBytes* bytes = g_bytes_new_with_free_func(answer->body.data(), answer->body.size(),
                                             [](gpointer data) { delete static_cast<AssetResponse*>(data); }, answer);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer->body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer->status), answer->reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, answer->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (answer->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", answer->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  try {
    answer_request(request);
  } catch (...) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the page file could not be served");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context) {
  const std::string scheme(config::kAssetScheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), &on_asset_request, nullptr, nullptr);
  // Secure so that the page is a secure context; CORS-enabled so module scripts load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace dv::shell
