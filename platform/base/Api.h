#pragma once
// Public classes and functions of libkqplatform keep default visibility even
// when the including module builds with hidden visibility: the host, both
// plug-ins and the server must see one type identity for them.
#define KQ_API __attribute__((visibility("default")))
