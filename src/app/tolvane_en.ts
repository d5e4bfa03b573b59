<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Body</name>
    <message numerus="yes">
        <source>Schedule saved to %1 (%n lines).</source>
        <translation>
            <numerusform>Schedule saved to %1 (%n line).</numerusform>
            <numerusform>Schedule saved to %1 (%n lines).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Schedule loaded from %1 (%n lines).</source>
        <translation>
            <numerusform>Schedule loaded from %1 (%n line).</numerusform>
            <numerusform>Schedule loaded from %1 (%n lines).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Check of %n lines: errors in lines: %1; warnings in lines: %2.</source>
        <translation>
            <numerusform>Check of %n line: errors in lines: %1; warnings in lines: %2.</numerusform>
            <numerusform>Check of %n lines: errors in lines: %1; warnings in lines: %2.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Csv</name>
    <message numerus="yes">
        <source>%1: %n empty records skipped.</source>
        <translation>
            <numerusform>%1: %n empty record skipped.</numerusform>
            <numerusform>%1: %n empty records skipped.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PreRunAnalysis</name>
    <message numerus="yes">
        <source>Pre-run report of %n lines, for a start from the first line.</source>
        <translation>
            <numerusform>Pre-run report of %n line, for a start from the first line.</numerusform>
            <numerusform>Pre-run report of %n lines, for a start from the first line.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lines have errors: the run will not start until they are mended.</source>
        <translation>
            <numerusform>%n line has errors: the run will not start until it is mended.</numerusform>
            <numerusform>%n lines have errors: the run will not start until they are mended.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n of them will run.</source>
        <translation>
            <numerusform> %n of them will run.</numerusform>
            <numerusform> %n of them will run.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Finish by %1: %n lines would not be started (%2).</source>
        <translation>
            <numerusform>Finish by %1: %n line would not be started (%2).</numerusform>
            <numerusform>Finish by %1: %n lines would not be started (%2).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RelayReconnect</name>
    <message numerus="yes">
        <source>Connected to Orvel again after %n attempt(s).</source>
        <translation>
            <numerusform>Connected to Orvel again after %n attempt.</numerusform>
            <numerusform>Connected to Orvel again after %n attempts.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunAssistant</name>
    <message numerus="yes">
        <source> (estimates scaled by %1 from the %n lines measured so far)</source>
        <translation>
            <numerusform> (estimates scaled by %1 from the %n line measured so far)</numerusform>
            <numerusform> (estimates scaled by %1 from the %n lines measured so far)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ScheduleCheck</name>
    <message numerus="yes">
        <source>%1: %n lines.</source>
        <translation>
            <numerusform>%1: %n line.</numerusform>
            <numerusform>%1: %n lines.</numerusform>
        </translation>
    </message>
</context>
</TS>
