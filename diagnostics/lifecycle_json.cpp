#include "diagnostics/lifecycle_json.h"

#include "formats/fixed_text.h"
#include "formats/json_write.h"

namespace velto {

namespace {

void appendDetailValue(std::string& text, const DiagnosticLifecycleDetail& detail) {
    switch (detail.type) {
        case DiagnosticDetailType::kNumber: jsonAppendNumber(text, detail.number); break;
        case DiagnosticDetailType::kString: jsonAppendQuoted(text, fixedText(detail.text)); break;
        case DiagnosticDetailType::kBool: text += detail.flag ? "true" : "false"; break;
        default: text += "null"; break;
    }
}

void openLifecycleDocument(std::string& text) { text += "{\"type\":\"velto.lifecycle\",\"events\":["; }

void closeLifecycleDocument(std::string& text, std::uint32_t dropped) {
    text += ']';
    if (dropped != 0) {
        text += ",\"dropped\":";
        jsonAppendInteger(text, dropped);
    }
    text += '}';
}

}  // namespace

void writeDiagnosticLifecycleEventJson(std::string& text, const DiagnosticLifecycleEvent& event) {
    text += "{\"seq\":";
    jsonAppendNumber(text, event.seq);
    text += ",\"timeMs\":";
    jsonAppendNumber(text, event.timeMs);
    if (event.atFrame >= 0) {
        text += ",\"atFrame\":";
        jsonAppendNumber(text, static_cast<double>(event.atFrame));
    }
    text += ",\"kind\":";
    const char* kindName = diagnosticLifecycleKindName(event.kind);
    jsonAppendQuoted(text, kindName != nullptr ? kindName : "runtimeDiagnostic");
    const std::uint32_t detailCount =
        event.detailCount < kLifecycleMaxDetails ? event.detailCount : kLifecycleMaxDetails;
    if (detailCount > 0) {
        text += ",\"detail\":{";
        for (std::uint32_t i = 0; i < detailCount; ++i) {
            if (i != 0) text += ',';
            jsonAppendQuoted(text, fixedText(event.details[i].name));
            text += ':';
            appendDetailValue(text, event.details[i]);
        }
        text += '}';
    }
    text += '}';
}

bool writeDiagnosticLifecycleJson(std::string& text, const DiagnosticLifecycleEvent* events, std::size_t n,
                                  std::uint32_t dropped) {
    if (events == nullptr || n == 0) return false;
    const std::size_t written = n < DiagnosticLifecycleLog::kCapacity ? n : DiagnosticLifecycleLog::kCapacity;
    openLifecycleDocument(text);
    for (std::size_t i = 0; i < written; ++i) {
        if (i != 0) text += ',';
        writeDiagnosticLifecycleEventJson(text, events[i]);
    }
    closeLifecycleDocument(text, dropped);
    return true;
}

bool writeDiagnosticLifecycleReplayJson(std::string& text, const DiagnosticLifecycleLog& log) {
    if (log.count() == 0) return false;
    openLifecycleDocument(text);
    for (std::uint32_t i = 0; i < log.count(); ++i) {
        if (i != 0) text += ',';
        writeDiagnosticLifecycleEventJson(text, log.at(i));
    }
    closeLifecycleDocument(text, log.dropped());
    return true;
}

}  // namespace velto
