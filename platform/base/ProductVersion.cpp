// Compiled into each plug-in: its product version, in an ELF section of its
// own rather than as an extra export.
#ifndef KQ_PRODUCT_VERSION
#error KQ_PRODUCT_VERSION must be defined by the plug-in build
#endif
extern "C" {
__attribute__((section(".kq_version"), used))
const char kqProductVersion[] = "KQ-PRODUCT-VERSION=" KQ_PRODUCT_VERSION;
}
