// Runs one script in JavaScriptCore, the engine of the desktop window's web
// view, for the front-end benches (tests/bench/jsc.mjs builds and calls it).
// The script gets console.log and performance.now; nothing else of a page.
//
//   jsc_run script.js
#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Sizes the buffer for the longest UTF-8 form the text could take, then cuts it to what was
// written. The written count includes the closing NUL, hence the minus one: "abc" writes 4 bytes
// and leaves a string of 3.
std::string to_utf8(JSContextRef ctx, JSValueRef value, JSValueRef* exception) {
    JSStringRef text = JSValueToStringCopy(ctx, value, exception);
    // Null means the conversion threw, as it does for a Symbol; the error is then in `exception`,
    // if the caller gave one.
    if (text == nullptr) return {};
    std::string out(JSStringGetMaximumUTF8CStringSize(text), '\0');
    out.resize(JSStringGetUTF8CString(text, out.data(), out.size()) - 1);
    JSStringRelease(text);
    return out;
}

// Joins its arguments with single spaces, so log(1, "a") prints "1 a". An error from converting an
// argument goes back to the script as a thrown exception.
JSValueRef log(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef* exception) {
    std::string line;
    for (size_t i = 0; i < argc; i++) {
        if (i > 0) line += ' ';
        line += to_utf8(ctx, argv[i], exception);
    }
    std::printf("%s\n", line.c_str());
    // A piped stdout is block-buffered; flushing each line lets the reader see it while the script
    // still runs.
    std::fflush(stdout);
    return JSValueMakeUndefined(ctx);
}

JSValueRef now(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    using namespace std::chrono;
    // This clock's zero point is arbitrary, so only differences between two calls mean anything.
    const auto since = steady_clock::now().time_since_epoch();
    return JSValueMakeNumber(ctx, duration<double, std::milli>(since).count());
}

// Makes a fresh holder on each call, so a second function under the same object name would replace
// the first.
void install(JSContextRef ctx, JSObjectRef global, const char* object, const char* function,
             JSObjectCallAsFunctionCallback callback) {
    JSStringRef object_name = JSStringCreateWithUTF8CString(object);
    JSStringRef function_name = JSStringCreateWithUTF8CString(function);
    JSObjectRef holder = JSObjectMake(ctx, nullptr, nullptr);
    JSObjectSetProperty(ctx, holder, function_name, JSObjectMakeFunctionWithCallback(ctx, function_name, callback),
                        kJSPropertyAttributeNone, nullptr);
    JSObjectSetProperty(ctx, global, object_name, holder, kJSPropertyAttributeNone, nullptr);
    JSStringRelease(function_name);
    JSStringRelease(object_name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s script.js\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    install(ctx, global, "console", "log", log);
    install(ctx, global, "performance", "now", now);

    JSStringRef script = JSStringCreateWithUTF8CString(source.c_str());
    JSValueRef exception = nullptr;
    // Lines count from 1 in error positions. `exception` stays null unless the script throws.
    JSEvaluateScript(ctx, script, nullptr, nullptr, 1, &exception);
    JSStringRelease(script);
    int status = 0;
    if (exception != nullptr) {
        // Must come before the context is released, since the value belongs to it.
        std::fprintf(stderr, "%s\n", to_utf8(ctx, exception, nullptr).c_str());
        status = 1;
    }
    JSGlobalContextRelease(ctx);
    return status;
}
