<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CalendarArguments</name>
    <message>
        <source>Argument %1 must be an ISO 8601 date or date-time</source>
        <translation>Argument %1 muss ein Datum oder eine Datums-/Zeitangabe nach ISO 8601 sein</translation>
    </message>
</context>
<context>
    <name>CalendarEventsTool</name>
    <message>
        <source>Calendar Events</source>
        <translation>Kalendertermine</translation>
    </message>
    <message>
        <source>Argument end must be after start</source>
        <translation>Argument end muss nach start liegen</translation>
    </message>
    <message>
        <source>Period must not exceed %1 days</source>
        <translation>Der Zeitraum darf höchstens %1 Tage umfassen</translation>
    </message>
</context>
<context>
    <name>CalendarEventsToolJob</name>
    <message>
        <source>No event between %1 and %2</source>
        <translation>Kein Termin zwischen %1 und %2</translation>
    </message>
</context>
<context>
    <name>CalendarToolJobBase</name>
    <message>
        <source>Calendar fetch failed: %1</source>
        <translation>Abruf der Kalender fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>ContactSearchTool</name>
    <message>
        <source>Search Contacts</source>
        <translation>Kontakte suchen</translation>
    </message>
    <message>
        <source>Unknown contact field: %1</source>
        <translation>Unbekanntes Kontaktfeld: %1</translation>
    </message>
    <message>
        <source>Argument fields must be an array</source>
        <translation>Argument fields muss ein Array sein</translation>
    </message>
</context>
<context>
    <name>ContactSearchToolJob</name>
    <message>
        <source>Search string must be a non-empty string</source>
        <translation>Der Suchbegriff muss eine nicht leere Zeichenkette sein</translation>
    </message>
    <message>
        <source>Contact search failed: %1</source>
        <translation>Kontaktsuche fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No contact found for &quot;%1&quot;</source>
        <translation>Kein Kontakt gefunden für „%1“</translation>
    </message>
</context>
<context>
    <name>CorvelMcpProtocolManager</name>
    <message>
        <source>Manage information from Corvel</source>
        <translation>Informationen aus Corvel verwalten</translation>
    </message>
</context>
<context>
    <name>ListAddressBooksTool</name>
    <message>
        <source>List Address Books</source>
        <translation>Adressbücher auflisten</translation>
    </message>
</context>
<context>
    <name>ListAddressBooksToolJob</name>
    <message>
        <source>Address book fetch failed: %1</source>
        <translation>Abrufen der Adressbücher fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No address book found</source>
        <translation>Kein Adressbuch gefunden</translation>
    </message>
</context>
<context>
    <name>ListCalendarsTool</name>
    <message>
        <source>List Calendars</source>
        <translation>Kalender auflisten</translation>
    </message>
</context>
<context>
    <name>ListCalendarsToolJob</name>
    <message>
        <source>Calendar fetch failed: %1</source>
        <translation>Abruf der Kalender fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No calendar found</source>
        <translation>Kein Kalender gefunden</translation>
    </message>
</context>
<context>
    <name>SearchMailTool</name>
    <message>
        <source>Search Mail</source>
        <translation>E-Mails suchen</translation>
    </message>
    <message>
        <source>Unknown mail field: %1</source>
        <translation>Unbekanntes E-Mail-Feld: %1</translation>
    </message>
    <message>
        <source>Argument field must be a string</source>
        <translation>Das Argument field muss eine Zeichenkette sein</translation>
    </message>
</context>
<context>
    <name>SearchMailToolJob</name>
    <message>
        <source>(No subject)</source>
        <translation>(Kein Betreff)</translation>
    </message>
    <message>
        <source>Search string must be a non-empty string</source>
        <translation>Der Suchbegriff muss eine nicht leere Zeichenkette sein</translation>
    </message>
    <message>
        <source>Mail search failed: %1</source>
        <translation>E-Mail-Suche fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No mail found for &quot;%1&quot;</source>
        <translation>Keine E-Mail gefunden für „%1“</translation>
    </message>
</context>
<context>
    <name>ToolArguments</name>
    <message>
        <source>Argument %1 must be an integer</source>
        <translation>Das Argument %1 muss eine ganze Zahl sein</translation>
    </message>
    <message>
        <source>Argument %1 must be a positive integer</source>
        <translation>Das Argument %1 muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Argument %1 must be a non-empty string</source>
        <translation>Das Argument %1 muss eine nicht leere Zeichenkette sein</translation>
    </message>
    <message>
        <source>Argument %1 must be an integer between 1 and %2</source>
        <translation>Das Argument %1 muss eine ganze Zahl zwischen 1 und %2 sein</translation>
    </message>
</context>
<context>
    <name>ToolBase</name>
    <message>
        <source>Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Kalender</translation>
    </message>
    <message>
        <source>Corvel</source>
        <translation>Corvel</translation>
    </message>
    <message>
        <source>Another confirmation is pending</source>
        <translation>Eine andere Bestätigung steht noch aus</translation>
    </message>
    <message>
        <source>MCP tool asks confirmation</source>
        <translation>MCP-Werkzeug bittet um Bestätigung</translation>
    </message>
    <message>
        <source>Run &quot;%1&quot;?
%2</source>
        <translation>„%1“ ausführen?
%2</translation>
    </message>
    <message>
        <source>Action refused by user</source>
        <translation>Aktion vom Benutzer abgelehnt</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Annehmen</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Ablehnen</translation>
    </message>
</context>
<context>
    <name>ToolJobBase</name>
    <message>
        <source>Invalid arguments</source>
        <translation>Ungültige Argumente</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Corvel MCP Server</source>
        <translation>Corvel-MCP-Server</translation>
    </message>
    <message>
        <source>Maintainer</source>
        <translation>Betreuer</translation>
    </message>
    <message>
        <source>Url where server listens.</source>
        <comment>@info:shell</comment>
        <translation>URL, unter der der Server lauscht.</translation>
    </message>
</context>
</TS>
