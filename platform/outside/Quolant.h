#pragma once
// Quolant: the web-service call. Loaded by name ("Quolant.dll" is
// Quolant.so); callers look "QuolantFx" up and use the typedef below.
//
// The call is an HTTP POST of the request XML to the service address, the
// method name in the SOAPAction header. Texts cross in the process ANSI
// code page: the request is sent as UTF-8 ("text/xml; charset=utf-8"), and
// the reply body is decoded by the reply's charset (else its byte-order
// mark, else its XML declaration, else UTF-8) and written in the ANSI code
// page, without a byte-order mark.
//
// Transport: http and https only, TLS certificates and host names verified,
// no redirects followed, bounded connect and total times, a bounded reply
// size; proxies from the environment are used except for loopback hosts.
// A reply status other than 2xx is a failure.
//
// Buffer ownership: every argument is the caller's and is only read during
// the call, except `errorText`, which the library fills on failure.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// "QuolantFx": url, method, request and replyFile are NUL-terminated byte
// strings; replyFile is a path text ("\" or "/" separators) of a file that
// the library truncates and writes, creating it with mode 0600 when
// missing; a link there is refused. Answers 1 when the reply is in the
// file; 0 on failure, with a NUL-terminated reason in errorText (cut to
// errorSize bytes; nothing written when errorText is NULL or errorSize 0).
typedef int (*QuolantFxFn)(const char* url, const char* method, const char* request,
                           const char* replyFile, char* errorText, size_t errorSize);

#ifdef __cplusplus
}
#endif
