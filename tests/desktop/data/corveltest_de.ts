<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>TranslationTest</name>
    <message>
        <source>Action refused by user</source>
        <translation>Aktion vom Benutzer abgelehnt</translation>
    </message>
</context>
</TS>
