/* The machine-dependent part of the JNI headers for the Windows targets:
   natives are exported __stdcall functions, jint is 32-bit, jlong 64-bit. */
#ifndef QOV_JNI_MD_H
#define QOV_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
