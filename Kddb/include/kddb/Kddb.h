// The engine frame: library state, memory, the last-result code, text buffers and small numeric routines.
#pragma once

#include "kddb/KddbTypes.h"

// Library load and settings
KDDB_API int32_t KDDBWinIniChanged(void);
KDDB_API int32_t KDDBSetGlobalNotify(int32_t on);
KDDB_API int32_t KDDBLoadString(uint32_t id, char* buffer, int32_t size);

// Memory
KDDB_API void* KDDBNew(uint32_t size);
KDDB_API void* KDDBRenew(void* block, uint32_t size);
KDDB_API void KDDBDispose(void* block);
KDDB_API void* KDDBmalloc(uint32_t size);
KDDB_API void KDDBfree(void* block);
KDDB_API uint16_t KDDBResult(int32_t clear);
KDDB_API uint16_t KDDBSetResult(uint16_t code);
// Test hook: the n-th allocation request of the engine from now on (1 = the next one) fails as when
// memory runs out; 0 turns it off. Tests of callers use it to see them handle an engine that
// answers "out of memory".
KDDB_API void KDDBFailAllocation(int32_t n);

// Growable text buffers
KDDB_API char* KDDBStrDup(const char* source, uint32_t minSize, uint32_t* capacity, char** owned);
KDDB_API char* KDDBStrCpy(char* buffer, const char* source, uint32_t minSize, uint32_t* capacity, char** owned);
KDDB_API char* KDDBStrCat(char* buffer, const char* source, uint32_t minSize, uint32_t* capacity, char** owned);

// Automation strings (8-bit text with a length prefix)
typedef char* KDBSTR;
KDDB_API KDBSTR* BStringLen(KDBSTR* string, uint32_t length);
KDDB_API KDBSTR* BStringNULL(KDBSTR* string);

// Hexadecimal text
KDDB_API char* ByteToHex(uint32_t value, char* buffer);
KDDB_API char* WordToHex(uint32_t value, char* buffer);
KDDB_API char* DwordToHex(uint32_t value, char* buffer);
KDDB_API uint16_t HexToWord(const char* text);
KDDB_API uint32_t HexToDword(const char* text);

// Numbers
KDDB_API double* RealToDouble(const unsigned char* real6);
KDDB_API int32_t DoubleToReal(const double* value, unsigned char* real6);
KDDB_API int32_t DoubleToInt(const double* value, int32_t* result);
KDDB_API int32_t DoubleVsDouble(const double* a, const double* b);
KDDB_API int32_t AbsDoubleVsDouble(const double* a, const double* b);
KDDB_API int32_t FloatVsFloat(const float* a, const float* b);
KDDB_API int32_t dsign(const double* value);
