<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AccountArguments</name>
    <message>
        <source>Argument %1 must be a boolean</source>
        <translation>Das Argument %1 muss ein Wahrheitswert sein</translation>
    </message>
</context>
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
    <name>ContactGroupExpandTool</name>
    <message>
        <source>Search Contact Group</source>
        <translation>Kontaktgruppe suchen</translation>
    </message>
</context>
<context>
    <name>ContactGroupExpandToolJob</name>
    <message>
        <source>Search string must be a non-empty string</source>
        <translation>Der Suchbegriff muss eine nicht leere Zeichenkette sein</translation>
    </message>
    <message>
        <source>Contact group search failed: %1</source>
        <translation>Suche nach Kontaktgruppen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No contact group found for &quot;%1&quot;</source>
        <translation>Keine Kontaktgruppe gefunden für „%1“</translation>
    </message>
    <message>
        <source>%1: expand failed: %2</source>
        <translation>%1: Auflösen fehlgeschlagen: %2</translation>
    </message>
</context>
<context>
    <name>ContactItem</name>
    <message>
        <source>Contact %1 not found</source>
        <translation>Kontakt %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Item %1 is not a contact</source>
        <translation>Eintrag %1 ist kein Kontakt</translation>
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
    <name>Contacts::Address</name>
    <message>
        <source>Home</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Work</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Postal</source>
        <translation>Postanschrift</translation>
    </message>
    <message>
        <source>Parcel</source>
        <translation>Paketanschrift</translation>
    </message>
    <message>
        <source>Domestic</source>
        <translation>Inland</translation>
    </message>
    <message>
        <source>International</source>
        <translation>International</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
</context>
<context>
    <name>Contacts::ContactGroupConverter</name>
    <message>
        <source>Contact group document is larger than %1 bytes</source>
        <translation>Das Kontaktgruppen-Dokument ist größer als %1 Byte</translation>
    </message>
    <message>
        <source>Contact group document is not valid JSON: %1 at offset %2</source>
        <translation>Das Kontaktgruppen-Dokument ist kein gültiges JSON: %1 an Position %2</translation>
    </message>
    <message>
        <source>Contact group document is not a JSON object</source>
        <translation>Das Kontaktgruppen-Dokument ist kein JSON-Objekt</translation>
    </message>
    <message>
        <source>Document is not a contact group</source>
        <translation>Das Dokument ist keine Kontaktgruppe</translation>
    </message>
    <message>
        <source>Contact group document has no valid version</source>
        <translation>Das Kontaktgruppen-Dokument hat keine gültige Version</translation>
    </message>
    <message>
        <source>Contact group id is not a string</source>
        <translation>Die Kennung der Kontaktgruppe ist keine Zeichenkette</translation>
    </message>
    <message>
        <source>Contact group name is not a string</source>
        <translation>Der Name der Kontaktgruppe ist keine Zeichenkette</translation>
    </message>
    <message>
        <source>Contact group references are not a list</source>
        <translation>Die Verweise der Kontaktgruppe sind keine Liste</translation>
    </message>
    <message>
        <source>Contact group reference is not an object</source>
        <translation>Ein Verweis der Kontaktgruppe ist kein Objekt</translation>
    </message>
    <message>
        <source>Contact group reference has no valid uid</source>
        <translation>Ein Verweis der Kontaktgruppe hat keine gültige UID</translation>
    </message>
    <message>
        <source>Contact group entries are not a list</source>
        <translation>Die Einträge der Kontaktgruppe sind keine Liste</translation>
    </message>
    <message>
        <source>Contact group entry is not an object</source>
        <translation>Ein Eintrag der Kontaktgruppe ist kein Objekt</translation>
    </message>
    <message>
        <source>Contact group entry has a name or e-mail that is not a string</source>
        <translation>Ein Eintrag der Kontaktgruppe hat einen Namen oder eine E-Mail-Adresse, die keine Zeichenkette ist</translation>
    </message>
</context>
<context>
    <name>Contacts::Parser</name>
    <message>
        <source>The vCard that begins at line %1 has no END:VCARD</source>
        <translation>Die vCard ab Zeile %1 hat kein END:VCARD</translation>
    </message>
    <message>
        <source>Line %1 is longer than %2 bytes</source>
        <translation>Zeile %1 ist länger als %2 Byte</translation>
    </message>
    <message>
        <source>Line %1 is not a vCard property</source>
        <translation>Zeile %1 ist keine vCard-Eigenschaft</translation>
    </message>
    <message>
        <source>The vCard that begins at line %1 has more than %2 properties</source>
        <translation>Die vCard ab Zeile %1 hat mehr als %2 Eigenschaften</translation>
    </message>
</context>
<context>
    <name>Contacts::PhoneNumber</name>
    <message>
        <source>Mobile</source>
        <translation>Mobil</translation>
    </message>
    <message>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>Pager</source>
        <translation>Pager</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Messenger</source>
        <translation>Messenger</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Text Phone</source>
        <translation>Schreibtelefon</translation>
    </message>
    <message>
        <source>Car</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>ISDN</source>
        <translation>ISDN</translation>
    </message>
    <message>
        <source>PCS</source>
        <translation>PCS</translation>
    </message>
    <message>
        <source>Mailbox</source>
        <translation>Mailbox</translation>
    </message>
    <message>
        <source>Modem</source>
        <translation>Modem</translation>
    </message>
    <message>
        <source>Home, Work</source>
        <translation>Privat, Geschäftlich</translation>
    </message>
    <message>
        <source>Home, Work %1</source>
        <translation>Privat, Geschäftlich %1</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Home %1</source>
        <translation>Privat %1</translation>
    </message>
    <message>
        <source>Work</source>
        <translation>Geschäftlich</translation>
    </message>
    <message>
        <source>Work %1</source>
        <translation>Geschäftlich %1</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
</context>
<context>
    <name>CorvelCtl</name>
    <message>
        <source>%1 imported</source>
        <translation>%1 importiert</translation>
    </message>
    <message>
        <source>%1 updated</source>
        <translation>%1 aktualisiert</translation>
    </message>
    <message>
        <source>%1 skipped (already stored)</source>
        <translation>%1 übersprungen (schon gespeichert)</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>total: %1</source>
        <translation>gesamt: %1</translation>
    </message>
    <message>
        <source>%1 exported</source>
        <translation>%1 exportiert</translation>
    </message>
</context>
<context>
    <name>CorvelMCPServerConfigurationModule</name>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Ask confirmation before running tools which modify data</source>
        <comment>@option:check</comment>
        <translation>Vor dem Ausführen von Werkzeugen, die Daten ändern, um Bestätigung bitten</translation>
    </message>
    <message>
        <source>The settings could not be saved: the file %1 cannot be written.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden: Die Datei %1 kann nicht geschrieben werden.</translation>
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
    <name>CorvelResourcesStatusTool</name>
    <message>
        <source>Corvel Resources Status</source>
        <translation>Status der Corvel-Ressourcen</translation>
    </message>
    <message>
        <source>Reading the Corvel resources failed: %1</source>
        <translation>Die Corvel-Ressourcen konnten nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>No Corvel resource found</source>
        <translation>Keine Corvel-Ressource gefunden</translation>
    </message>
</context>
<context>
    <name>CreateContactGroupTool</name>
    <message>
        <source>Create Contact Group</source>
        <translation>Kontaktgruppe erstellen</translation>
    </message>
    <message>
        <source>Argument contact_ids must be an array of positive integers</source>
        <translation>Das Argument contact_ids muss ein Array positiver ganzer Zahlen sein</translation>
    </message>
    <message>
        <source>Argument emails must be an array of strings</source>
        <translation>Das Argument emails muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Argument address_book_id must be a positive integer</source>
        <translation>Das Argument address_book_id muss eine positive ganze Zahl sein</translation>
    </message>
</context>
<context>
    <name>CreateContactGroupToolJob</name>
    <message>
        <source>Contact group name is empty</source>
        <translation>Der Name der Kontaktgruppe ist leer</translation>
    </message>
    <message>
        <source>Invalid email address &quot;%1&quot;</source>
        <translation>Ungültige E-Mail-Adresse „%1“</translation>
    </message>
    <message>
        <source>Contact fetch failed: %1</source>
        <translation>Abrufen der Kontakte fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Address book fetch failed: %1</source>
        <translation>Abrufen der Adressbücher fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No writable address book found</source>
        <translation>Kein beschreibbares Adressbuch gefunden</translation>
    </message>
    <message>
        <source>Address book %1 does not exist or does not accept new contact groups</source>
        <translation>Das Adressbuch %1 existiert nicht oder nimmt keine neuen Kontaktgruppen auf</translation>
    </message>
    <message>
        <source>Contact group creation failed: %1</source>
        <translation>Erstellen der Kontaktgruppe fehlgeschlagen: %1</translation>
    </message>
    <message numerus="yes">
        <source>Contact group &quot;%2&quot; with %n members created in address book &quot;%3&quot; (item id: %4)</source>
        <translation>
            <numerusform>Kontaktgruppe „%2“ mit %n Mitglied im Adressbuch „%3“ erstellt (Eintragskennung: %4)</numerusform>
            <numerusform>Kontaktgruppe „%2“ mit %n Mitgliedern im Adressbuch „%3“ erstellt (Eintragskennung: %4)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CreateContactTool</name>
    <message>
        <source>Create Contact</source>
        <translation>Kontakt erstellen</translation>
    </message>
    <message>
        <source>Argument emails must be an array of strings</source>
        <translation>Das Argument emails muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Argument phone_numbers must be an array of strings</source>
        <translation>Das Argument phone_numbers muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Invalid birthday &quot;%1&quot;, expected format is YYYY-MM-DD</source>
        <translation>Ungültiger Geburtstag „%1“, erwartet wird das Format JJJJ-MM-TT</translation>
    </message>
</context>
<context>
    <name>CreateContactToolJob</name>
    <message>
        <source>Contact is empty</source>
        <translation>Der Kontakt ist leer</translation>
    </message>
    <message>
        <source>Address book fetch failed: %1</source>
        <translation>Abrufen der Adressbücher fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No writable address book found</source>
        <translation>Kein beschreibbares Adressbuch gefunden</translation>
    </message>
    <message>
        <source>Address book %1 does not exist or does not accept new contacts</source>
        <translation>Das Adressbuch %1 existiert nicht oder nimmt keine neuen Kontakte auf</translation>
    </message>
    <message>
        <source>Contact creation failed: %1</source>
        <translation>Erstellen des Kontakts fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Contact &quot;%1&quot; created in address book &quot;%2&quot; (item id: %3)</source>
        <translation>Kontakt „%1“ im Adressbuch „%2“ erstellt (Eintragskennung: %3)</translation>
    </message>
</context>
<context>
    <name>CreateEventTool</name>
    <message>
        <source>Create Event</source>
        <translation>Termin erstellen</translation>
    </message>
    <message>
        <source>Arguments start and end must both be dates or both be date-times</source>
        <translation>Die Argumente start und end müssen beide Datumsangaben oder beide Datums-/Zeitangaben sein</translation>
    </message>
    <message>
        <source>Argument end must not be before start</source>
        <translation>Das Argument end darf nicht vor start liegen</translation>
    </message>
</context>
<context>
    <name>CreateIdentityTool</name>
    <message>
        <source>Create Identity</source>
        <translation>Identität anlegen</translation>
    </message>
    <message>
        <source>Invalid email address &quot;%1&quot;</source>
        <translation>Ungültige E-Mail-Adresse „%1“</translation>
    </message>
    <message>
        <source>Argument email_aliases must be an array of strings</source>
        <translation>Das Argument email_aliases muss ein Feld von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Invalid email alias &quot;%1&quot;</source>
        <translation>Ungültiger E-Mail-Alias „%1“</translation>
    </message>
    <message>
        <source>No mail transport found with id %1</source>
        <translation>Kein Postausgangsserver mit der ID %1 gefunden</translation>
    </message>
    <message>
        <source>Argument transport_id must be an integer</source>
        <translation>Das Argument transport_id muss eine ganze Zahl sein</translation>
    </message>
    <message>
        <source>Creating the identity failed: %1</source>
        <translation>Die Identität konnte nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>Identity &quot;%1&quot; created (uoid %2)</source>
        <translation>Identität „%1“ angelegt (UOID %2)</translation>
    </message>
</context>
<context>
    <name>CreateIncidenceToolJob</name>
    <message>
        <source>Summary must be a non-empty string</source>
        <translation>Der Titel muss eine nicht leere Zeichenkette sein</translation>
    </message>
    <message>
        <source>Calendar fetch failed: %1</source>
        <translation>Abruf der Kalender fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No writable calendar found</source>
        <translation>Kein beschreibbarer Kalender gefunden</translation>
    </message>
    <message>
        <source>Calendar %1 does not exist or does not accept new items</source>
        <translation>Der Kalender %1 existiert nicht oder nimmt keine neuen Einträge an</translation>
    </message>
    <message>
        <source>Creation failed: %1</source>
        <translation>Erstellen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Event &quot;%1&quot; created in calendar &quot;%2&quot; (item id: %3)</source>
        <translation>Termin „%1“ im Kalender „%2“ erstellt (Eintrags-ID: %3)</translation>
    </message>
    <message>
        <source>To-do &quot;%1&quot; created in calendar &quot;%2&quot; (item id: %3)</source>
        <translation>Aufgabe „%1“ im Kalender „%2“ erstellt (Eintrags-ID: %3)</translation>
    </message>
    <message>
        <source>Journal entry &quot;%1&quot; created in calendar &quot;%2&quot; (item id: %3)</source>
        <translation>Journaleintrag „%1“ im Kalender „%2“ erstellt (Eintrags-ID: %3)</translation>
    </message>
</context>
<context>
    <name>CreateJournalTool</name>
    <message>
        <source>Create Journal Entry</source>
        <translation>Journaleintrag erstellen</translation>
    </message>
</context>
<context>
    <name>CreateMailTool</name>
    <message>
        <source>Create Mail</source>
        <translation>Mail erstellen</translation>
    </message>
    <message>
        <source>Argument to must be an array of strings</source>
        <translation>Das Argument to muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Argument cc must be an array of strings</source>
        <translation>Das Argument cc muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Argument bcc must be an array of strings</source>
        <translation>Das Argument bcc muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Argument body must be a string</source>
        <translation>Das Argument body muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Argument identity must be a positive integer</source>
        <translation>Das Argument identity muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Argument identity must be an integer</source>
        <translation>Das Argument identity muss eine ganze Zahl sein</translation>
    </message>
</context>
<context>
    <name>CreateMailToolJob</name>
    <message>
        <source>Subject must be a non-empty string</source>
        <translation>Der Betreff muss eine nicht leere Zeichenkette sein</translation>
    </message>
    <message>
        <source>Drafts folder fetch failed: %1</source>
        <translation>Abrufen des Entwurfsordners fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>No Drafts folder found</source>
        <translation>Kein Entwurfsordner gefunden</translation>
    </message>
    <message>
        <source>Mail creation failed: %1</source>
        <translation>Erstellen der Mail fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail &quot;%1&quot; created in folder &quot;%2&quot; (item id: %3). It can be edited in Quillo with mail_edit</source>
        <translation>Mail „%1“ im Ordner „%2“ erstellt (Eintragskennung: %3). Sie kann mit mail_edit in Quillo bearbeitet werden</translation>
    </message>
</context>
<context>
    <name>CreateTodoTool</name>
    <message>
        <source>Create To-do</source>
        <translation>Aufgabe erstellen</translation>
    </message>
    <message>
        <source>Argument priority must be an integer between %1 and %2</source>
        <translation>Das Argument priority muss eine ganze Zahl zwischen %1 und %2 sein</translation>
    </message>
    <message>
        <source>Argument priority must be an integer</source>
        <translation>Das Argument priority muss eine ganze Zahl sein</translation>
    </message>
</context>
<context>
    <name>CreateTransportTool</name>
    <message>
        <source>Create Mail Transport</source>
        <translation>Postausgangsserver anlegen</translation>
    </message>
    <message>
        <source>Invalid encryption &quot;%1&quot;, expected none, ssl or starttls</source>
        <translation>Ungültige Verschlüsselung „%1“, erwartet: none, ssl oder starttls</translation>
    </message>
    <message>
        <source>Argument port must be between 1 and 65535</source>
        <translation>Das Argument port muss zwischen 1 und 65535 liegen</translation>
    </message>
    <message>
        <source>Argument port must be an integer</source>
        <translation>Das Argument port muss eine ganze Zahl sein</translation>
    </message>
    <message>
        <source>Invalid authentication_type &quot;%1&quot;, expected one of: %2</source>
        <translation>Ungültiger authentication_type „%1“, erwartet eines von: %2</translation>
    </message>
    <message>
        <source>Creating the mail transport failed: %1</source>
        <translation>Der Postausgangsserver konnte nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>Transport &quot;%1&quot; created (id %2)</source>
        <translation>Postausgangsserver „%1“ angelegt (ID %2)</translation>
    </message>
</context>
<context>
    <name>CreateTransportToolJob</name>
    <message>
        <source>Storing the password of the mail transport failed: %1</source>
        <translation>Das Passwort des Postausgangsservers konnte nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>DeleteContactTool</name>
    <message>
        <source>Delete Contact</source>
        <translation>Kontakt löschen</translation>
    </message>
</context>
<context>
    <name>DeleteContactToolJob</name>
    <message>
        <source>Contact id must be a positive integer</source>
        <translation>Die Kontaktkennung muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Contact fetch failed: %1</source>
        <translation>Abrufen der Kontakte fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Contact deletion failed: %1</source>
        <translation>Löschen des Kontakts fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Contact &quot;%1&quot; deleted (item id: %2)</source>
        <translation>Kontakt „%1“ gelöscht (Eintragskennung: %2)</translation>
    </message>
</context>
<context>
    <name>DeleteIncidenceTool</name>
    <message>
        <source>Delete Incidence</source>
        <translation>Kalendereintrag löschen</translation>
    </message>
</context>
<context>
    <name>DeleteIncidenceToolJob</name>
    <message>
        <source>Incidence id must be a positive integer</source>
        <translation>Die Kennung des Kalendereintrags muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Incidence fetch failed: %1</source>
        <translation>Abruf des Kalendereintrags fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Incidence %1 not found</source>
        <translation>Kalendereintrag %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Item %1 is not an event, a to-do or a journal entry</source>
        <translation>Eintrag %1 ist weder ein Termin noch eine Aufgabe noch ein Journaleintrag</translation>
    </message>
    <message>
        <source>Incidence deletion failed: %1</source>
        <translation>Löschen des Kalendereintrags fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Event &quot;%1&quot; deleted (item id: %2)</source>
        <translation>Termin „%1“ gelöscht (Eintrags-ID: %2)</translation>
    </message>
    <message>
        <source>To-do &quot;%1&quot; deleted (item id: %2)</source>
        <translation>Aufgabe „%1“ gelöscht (Eintrags-ID: %2)</translation>
    </message>
    <message>
        <source>Journal entry &quot;%1&quot; deleted (item id: %2)</source>
        <translation>Journaleintrag „%1“ gelöscht (Eintrags-ID: %2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; deleted (item id: %2)</source>
        <translation>„%1“ gelöscht (Eintrags-ID: %2)</translation>
    </message>
</context>
<context>
    <name>Desktop::PluginFactory</name>
    <message>
        <source>%1 is not a plug-in of this desktop</source>
        <translation>%1 ist kein Modul dieser Arbeitsumgebung</translation>
    </message>
    <message>
        <source>%1 has no plug-in factory</source>
        <translation>%1 hat keine Modulfabrik</translation>
    </message>
    <message>
        <source>%1 offers no %2</source>
        <translation>%1 bietet kein %2 an</translation>
    </message>
</context>
<context>
    <name>EditMailTool</name>
    <message>
        <source>Edit Mail</source>
        <translation>Mail bearbeiten</translation>
    </message>
</context>
<context>
    <name>EditMailToolJob</name>
    <message>
        <source>Mail id must be a positive integer</source>
        <translation>Die Mail-ID muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Drafts folder fetch failed: %1</source>
        <translation>Abrufen des Entwurfsordners fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail %1 is not stored in a Drafts folder, it can&apos;t be edited. Use mail_open or mail_reply instead</source>
        <translation>Mail %1 liegt in keinem Entwurfsordner und kann nicht bearbeitet werden. Verwenden Sie stattdessen mail_open oder mail_reply</translation>
    </message>
    <message>
        <source>Unable to edit mail %1: %2</source>
        <translation>Mail %1 kann nicht bearbeitet werden: %2</translation>
    </message>
    <message>
        <source>Draft mail %1 opened in a Quillo composer</source>
        <translation>Entwurf %1 in einem Quillo-Editor geöffnet</translation>
    </message>
    <message>
        <source>Unable to edit mail %1: Quillo main window is not available</source>
        <translation>Mail %1 kann nicht bearbeitet werden: Das Hauptfenster von Quillo ist nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>FileResources</name>
    <message>
        <source>The file %1 was removed by another program since it was read</source>
        <translation>Die Datei %1 wurde von einem anderen Programm entfernt, seit sie gelesen wurde</translation>
    </message>
    <message>
        <source>The file %1 was changed by another program since it was read; it was not overwritten (read the item again and repeat the change)</source>
        <translation>Die Datei %1 wurde von einem anderen Programm geändert, seit sie gelesen wurde; sie wurde nicht überschrieben (das Element erneut lesen und die Änderung wiederholen)</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot move %1 to %2: %3</source>
        <translation>%1 kann nicht nach %2 verschoben werden: %3</translation>
    </message>
    <message>
        <source>Cannot remove %1: %2</source>
        <translation>%1 kann nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>%1: empty</source>
        <translation>%1: leer</translation>
    </message>
    <message>
        <source>%1: larger than %2 MiB, not read</source>
        <translation>%1: größer als %2 MiB, nicht gelesen</translation>
    </message>
    <message>
        <source>%1: cannot be read (%2)</source>
        <translation>%1: kann nicht gelesen werden (%2)</translation>
    </message>
    <message numerus="yes">
        <source>%n problem(s): </source>
        <translation>
            <numerusform>%n Problem: </numerusform>
            <numerusform>%n Probleme: </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; and %n more</source>
        <translation>
            <numerusform>; und %n weiteres</numerusform>
            <numerusform>; und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>This program does not know resources of the kind %1</source>
        <translation>Dieses Programm kennt keine Ressourcen der Art %1</translation>
    </message>
    <message>
        <source>The folder %1 does not exist</source>
        <translation>Der Ordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>The folder %1 cannot be read</source>
        <translation>Der Ordner %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>%1 wird gelesen</translation>
    </message>
    <message>
        <source>%1: the same UID as %2, left out</source>
        <translation>%1: dieselbe UID wie %2, ausgelassen</translation>
    </message>
    <message>
        <source>The item holds nothing a %1 file could keep</source>
        <translation>Das Element enthält nichts, was eine %1-Datei aufnehmen könnte</translation>
    </message>
    <message>
        <source>%1: a link to a file outside the folder or to none, not followed</source>
        <translation>%1: ein Verweis auf eine Datei außerhalb des Ordners oder auf keine, nicht verfolgt</translation>
    </message>
    <message>
        <source>%1: the file name is not valid UTF-8</source>
        <translation>%1: der Dateiname ist kein gültiges UTF-8</translation>
    </message>
    <message numerus="yes">
        <source>%n %1 file(s) left out: this resource reads %2 files</source>
        <translation>
            <numerusform>%n %1-Datei ausgelassen: diese Ressource liest %2-Dateien</numerusform>
            <numerusform>%n %1-Dateien ausgelassen: diese Ressource liest %2-Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>vCard folder</source>
        <translation>vCard-Ordner</translation>
    </message>
    <message>
        <source>%1: not UTF-8 text</source>
        <translation>%1: kein UTF-8-Text</translation>
    </message>
    <message>
        <source>%1: no vCard</source>
        <translation>%1: keine vCard</translation>
    </message>
    <message>
        <source>iCalendar folder</source>
        <translation>iCalendar-Ordner</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>FileResources::MaildirKind</name>
    <message>
        <source>%1; nothing was changed (the folder is read again, then repeat the change)</source>
        <translation>%1; nichts wurde geändert (der Ordner wird neu gelesen, danach die Änderung wiederholen)</translation>
    </message>
    <message>
        <source>%1 is no mail file of a Maildir folder</source>
        <translation>%1 ist keine Mail-Datei eines Maildir-Ordners</translation>
    </message>
    <message>
        <source>%1 is no Maildir folder (it has no %2)</source>
        <translation>%1 ist kein Maildir-Ordner (ihm fehlt %2)</translation>
    </message>
    <message>
        <source>The item holds no mail to write</source>
        <translation>Das Element enthält keine Mail zum Schreiben</translation>
    </message>
    <message>
        <source>%1: empty</source>
        <translation>%1: leer</translation>
    </message>
    <message>
        <source>%1: no header block, not a mail</source>
        <translation>%1: kein Kopfbereich, keine Mail</translation>
    </message>
</context>
<context>
    <name>ForwardMailTool</name>
    <message>
        <source>Forward Mail</source>
        <translation>Mail weiterleiten</translation>
    </message>
    <message>
        <source>Argument mode must be one of: inline, attachment</source>
        <translation>Argument mode muss einer dieser Werte sein: inline, attachment</translation>
    </message>
</context>
<context>
    <name>ForwardMailToolJob</name>
    <message>
        <source>Mail id must be a positive integer</source>
        <translation>Die Mail-ID muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Unable to forward mail %1: %2</source>
        <translation>Mail %1 kann nicht weitergeleitet werden: %2</translation>
    </message>
    <message>
        <source>Forward composer opened in Quillo for mail %1</source>
        <translation>Editor zum Weiterleiten der Mail %1 in Quillo geöffnet</translation>
    </message>
    <message>
        <source>Unable to forward mail %1: Quillo main window is not available</source>
        <translation>Mail %1 kann nicht weitergeleitet werden: Das Hauptfenster von Quillo ist nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>FreeBusyTool</name>
    <message>
        <source>Free/Busy</source>
        <translation>Frei/Belegt</translation>
    </message>
    <message>
        <source>Argument end must be after start</source>
        <translation>Das Argument end muss nach start liegen</translation>
    </message>
    <message>
        <source>Period must not exceed %1 days</source>
        <translation>Der Zeitraum darf höchstens %1 Tage umfassen</translation>
    </message>
</context>
<context>
    <name>FreeBusyToolJob</name>
    <message>
        <source>Free for the whole period from %1 to %2</source>
        <translation>Frei im ganzen Zeitraum von %1 bis %2</translation>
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
    <name>ListIdentitiesTool</name>
    <message>
        <source>List Identities</source>
        <translation>Identitäten auflisten</translation>
    </message>
    <message>
        <source>No Identity found</source>
        <translation>Keine Identität gefunden</translation>
    </message>
</context>
<context>
    <name>Maildir::Listing</name>
    <message>
        <source>The folder %1 cannot be read: %2</source>
        <translation>Der Ordner %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>a symbolic link; not followed</source>
        <translation>ein symbolischer Link; ihm wird nicht gefolgt</translation>
    </message>
    <message>
        <source>not a regular file; left out</source>
        <translation>keine reguläre Datei; ausgelassen</translation>
    </message>
    <message>
        <source>the file name is not valid UTF-8; left out</source>
        <translation>der Dateiname ist kein gültiges UTF-8; ausgelassen</translation>
    </message>
    <message>
        <source>the same mail as %1 (one unique name); left out</source>
        <translation>dieselbe Mail wie %1 (derselbe eindeutige Name); ausgelassen</translation>
    </message>
</context>
<context>
    <name>Maildir::Tree</name>
    <message>
        <source>The folder %1 cannot be read: %2</source>
        <translation>Der Ordner %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>a symbolic link to a folder; not followed</source>
        <translation>ein symbolischer Link auf einen Ordner; ihm wird nicht gefolgt</translation>
    </message>
    <message>
        <source>the folder name is not valid UTF-8; the folder was left out</source>
        <translation>der Ordnername ist kein gültiges UTF-8; der Ordner wurde ausgelassen</translation>
    </message>
    <message>
        <source>not a complete Maildir (no %1); the folder was left out</source>
        <translation>kein vollständiges Maildir (es fehlt %1); der Ordner wurde ausgelassen</translation>
    </message>
    <message>
        <source>the folder name cannot be used (an empty part, blanks only or control characters); the folder was left out</source>
        <translation>der Ordnername ist unbrauchbar (ein leerer Teil, nur Leerzeichen oder Steuerzeichen); der Ordner wurde ausgelassen</translation>
    </message>
    <message>
        <source>folders nested deeper than %1 levels were left out</source>
        <translation>Ordner, die tiefer als %1 Ebenen verschachtelt sind, wurden ausgelassen</translation>
    </message>
    <message>
        <source>another folder is named %1 already (%2); the folder was left out</source>
        <translation>ein anderer Ordner heißt bereits %1 (%2); der Ordner wurde ausgelassen</translation>
    </message>
    <message>
        <source>The folder %1 does not exist</source>
        <translation>Der Ordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>The folder %1 holds no Maildir (cur, new and tmp)</source>
        <translation>Der Ordner %1 enthält kein Maildir (cur, new und tmp)</translation>
    </message>
</context>
<context>
    <name>Maildir::Writer</name>
    <message>
        <source>The mail file %1 was renamed or removed by another program</source>
        <translation>Die Mail-Datei %1 wurde von einem anderen Programm umbenannt oder entfernt</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The mail file %1 was changed by another program</source>
        <translation>Die Mail-Datei %1 wurde von einem anderen Programm geändert</translation>
    </message>
    <message>
        <source>Cannot create %1: %2</source>
        <translation>%1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot deliver %1: %2</source>
        <translation>%1 kann nicht zugestellt werden: %2</translation>
    </message>
    <message>
        <source>Cannot rename %1: %2</source>
        <translation>%1 kann nicht umbenannt werden: %2</translation>
    </message>
    <message>
        <source>Cannot move %1: %2</source>
        <translation>%1 kann nicht verschoben werden: %2</translation>
    </message>
    <message>
        <source>Cannot remove %1: %2</source>
        <translation>%1 kann nicht entfernt werden: %2</translation>
    </message>
</context>
<context>
    <name>MarkMailTool</name>
    <message>
        <source>Mark Mail</source>
        <translation>Mail markieren</translation>
    </message>
    <message>
        <source>Argument read must be a boolean</source>
        <translation>Das Argument read muss ein Wahrheitswert sein</translation>
    </message>
    <message>
        <source>Argument important must be a boolean</source>
        <translation>Das Argument important muss ein Wahrheitswert sein</translation>
    </message>
    <message>
        <source>At least one of read or important must be given</source>
        <translation>Mindestens eines von read oder important muss angegeben werden</translation>
    </message>
</context>
<context>
    <name>MarkMailToolJob</name>
    <message>
        <source>Mail id must be a positive integer</source>
        <translation>Die Mail-ID muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Mail fetch failed: %1</source>
        <translation>Abrufen der Mail fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail %1 not found</source>
        <translation>Mail %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Item %1 is not a mail</source>
        <translation>Eintrag %1 ist keine Mail</translation>
    </message>
    <message>
        <source>Mail modification failed: %1</source>
        <translation>Ändern der Mail fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail %1 modified</source>
        <translation>Mail %1 geändert</translation>
    </message>
</context>
<context>
    <name>McpProtocolServerConfigureWidget</name>
    <message>
        <source>Enter the URL where the server listens, such as %1</source>
        <translation>Geben Sie die Adresse ein, unter der der Server lauscht, zum Beispiel %1</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535</source>
        <translation>Der Port muss eine Zahl von 1 bis 65535 sein</translation>
    </message>
    <message>
        <source>This is not a valid URL</source>
        <translation>Dies ist keine gültige Adresse</translation>
    </message>
    <message>
        <source>The URL must begin with http://</source>
        <translation>Die Adresse muss mit http:// beginnen</translation>
    </message>
    <message>
        <source>The URL must name a host</source>
        <translation>Die Adresse muss einen Rechner nennen</translation>
    </message>
    <message>
        <source>The host must be an IP address or localhost</source>
        <translation>Der Rechner muss eine IP-Adresse oder localhost sein</translation>
    </message>
    <message>
        <source>The URL must name a port, such as :%1</source>
        <translation>Die Adresse muss einen Port nennen, zum Beispiel :%1</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; is not an origin such as https://client.example or http://host:8080</source>
        <translation>Zeile %1: „%2“ ist kein Ursprung wie https://client.example oder http://host:8080</translation>
    </message>
    <message>
        <source>Server &amp;URL:</source>
        <translation>Server-&amp;Adresse:</translation>
    </message>
    <message>
        <source>Allowed &amp;origins:</source>
        <translation>Erlaubte &amp;Ursprünge:</translation>
    </message>
    <message>
        <source>One origin per line, such as https://client.example. Local origins are always accepted.</source>
        <translation>Ein Ursprung pro Zeile, zum Beispiel https://client.example. Lokale Ursprünge werden immer angenommen.</translation>
    </message>
    <message>
        <source>The token may hold only letters, digits and the characters - . _ ~ + / (and = at its end)</source>
        <translation>Das Token darf nur Buchstaben, Ziffern und die Zeichen - . _ ~ + / enthalten (und = an seinem Ende)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>Access &amp;token:</source>
        <translation>Zugriffs&amp;token:</translation>
    </message>
    <message>
        <source>When set, clients must send it as &quot;Authorization: Bearer &lt;token&gt;&quot;. corvelmcpprotocol --generate-token makes one.</source>
        <translation>Wenn gesetzt, müssen Clients es als &quot;Authorization: Bearer &lt;token&gt;&quot; senden. corvelmcpprotocol --generate-token erzeugt eines.</translation>
    </message>
</context>
<context>
    <name>MoveMailTool</name>
    <message>
        <source>Move Mail</source>
        <translation>Mail verschieben</translation>
    </message>
    <message>
        <source>Argument folder must be a string</source>
        <translation>Das Argument folder muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Argument folder must not be empty</source>
        <translation>Das Argument folder darf nicht leer sein</translation>
    </message>
    <message>
        <source>Argument folder_id must be a positive integer</source>
        <translation>Das Argument folder_id muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Exactly one of folder or folder_id must be given</source>
        <translation>Genau eines von folder oder folder_id muss angegeben werden</translation>
    </message>
</context>
<context>
    <name>MoveMailToolJob</name>
    <message>
        <source>Exactly one of folder or folder_id must be given</source>
        <translation>Genau eines von folder oder folder_id muss angegeben werden</translation>
    </message>
    <message>
        <source>Mail id must be a positive integer</source>
        <translation>Die Mail-ID muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Mail fetch failed: %1</source>
        <translation>Abrufen der Mail fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail %1 not found</source>
        <translation>Mail %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Item %1 is not a mail</source>
        <translation>Eintrag %1 ist keine Mail</translation>
    </message>
    <message>
        <source>Mail folder fetch failed: %1</source>
        <translation>Abrufen der Mail-Ordner fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail folder %1 not found</source>
        <translation>Mail-Ordner %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Mail folder &quot;%1&quot; not found</source>
        <translation>Mail-Ordner „%1“ nicht gefunden</translation>
    </message>
    <message>
        <source>Several mail folders match &quot;%1&quot;, use the full path or folder_id:
%2</source>
        <translation>Mehrere Mail-Ordner passen zu „%1“, bitte den vollständigen Pfad oder folder_id angeben:
%2</translation>
    </message>
    <message>
        <source>Mail %1 is already in folder &quot;%2&quot;</source>
        <translation>Mail %1 liegt bereits im Ordner „%2“</translation>
    </message>
    <message>
        <source>Mail folder &quot;%1&quot; is read-only</source>
        <translation>Mail-Ordner „%1“ ist schreibgeschützt</translation>
    </message>
    <message>
        <source>Mail move failed: %1</source>
        <translation>Verschieben der Mail fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail %1 moved to folder &quot;%2&quot;</source>
        <translation>Mail %1 in den Ordner „%2“ verschoben</translation>
    </message>
</context>
<context>
    <name>OpenMailTool</name>
    <message>
        <source>Open Mail</source>
        <translation>Mail öffnen</translation>
    </message>
</context>
<context>
    <name>OpenMailToolJob</name>
    <message>
        <source>Mail id must be a positive integer</source>
        <translation>Die Mail-ID muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Unable to open mail %1: %2</source>
        <translation>Mail %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Mail %1 displayed in a read-only Quillo viewer, it can&apos;t be modified there</source>
        <translation>Mail %1 wird in einem schreibgeschützten Quillo-Fenster angezeigt und kann dort nicht geändert werden</translation>
    </message>
    <message>
        <source>Mail %1 not found or Quillo main window is not available</source>
        <translation>Mail %1 nicht gefunden oder das Hauptfenster von Quillo ist nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>Quillo</name>
    <message>
        <source>someone</source>
        <translation>jemand</translation>
    </message>
    <message>
        <source>%1 wrote:</source>
        <translation>%1 schrieb:</translation>
    </message>
    <message>
        <source>On %1, %2 wrote:</source>
        <translation>Am %1 schrieb %2:</translation>
    </message>
    <message>
        <source>-------- Forwarded Message --------</source>
        <translation>-------- Weitergeleitete Nachricht --------</translation>
    </message>
    <message>
        <source>Subject: %1</source>
        <translation>Betreff: %1</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>Datum: %1</translation>
    </message>
    <message>
        <source>From: %1</source>
        <translation>Von: %1</translation>
    </message>
    <message>
        <source>To: %1</source>
        <translation>An: %1</translation>
    </message>
    <message>
        <source>Cc: %1</source>
        <translation>Kopie: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::MailComposer</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>An:</translation>
    </message>
    <message>
        <source>Cc:</source>
        <translation>Kopie:</translation>
    </message>
    <message>
        <source>Bcc:</source>
        <translation>Blindkopie:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>Attachments:</source>
        <translation>Anhänge:</translation>
    </message>
    <message>
        <source>(unnamed)</source>
        <translation>(ohne Namen)</translation>
    </message>
    <message>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert …</translation>
    </message>
    <message>
        <source>There is no Drafts folder to save the mail in.</source>
        <translation>Es gibt keinen Entwurfsordner, in dem die Mail gespeichert werden kann.</translation>
    </message>
    <message>
        <source>The draft could not be saved: %1</source>
        <translation>Der Entwurf konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Saved as draft (item id %1)</source>
        <translation>Als Entwurf gespeichert (Eintrags-ID %1)</translation>
    </message>
    <message>
        <source>No identity: the mail can be saved without a sender, not sent</source>
        <translation>Keine Identität: Die Mail kann ohne Absender gespeichert, aber nicht gesendet werden</translation>
    </message>
    <message>
        <source>Send the mail through the identity&apos;s mail transport (Ctrl+Return)</source>
        <translation>Die Mail über den Postausgangsserver der Identität senden (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>There is no identity to send the mail as.</source>
        <translation>Es gibt keine Identität, als die die Mail gesendet werden kann.</translation>
    </message>
    <message>
        <source>The mail has no recipient.</source>
        <translation>Die Mail hat keinen Empfänger.</translation>
    </message>
    <message>
        <source>There is no mail transport to send the mail through.</source>
        <translation>Es gibt keinen Postausgangsserver, über den die Mail gesendet werden kann.</translation>
    </message>
    <message>
        <source>The mail transports cannot be read: %1</source>
        <translation>Die Postausgangsserver können nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Sending through %1…</source>
        <translation>Wird über %1 gesendet …</translation>
    </message>
    <message>
        <source>The mail could not be sent: %1</source>
        <translation>Die Mail konnte nicht gesendet werden: %1</translation>
    </message>
    <message>
        <source>Sent; keeping it in the Sent folder…</source>
        <translation>Gesendet; wird im Ordner „Gesendet“ abgelegt …</translation>
    </message>
    <message>
        <source>The mail was sent, but it could not be kept in the Sent folder: %1</source>
        <translation>Die Mail wurde gesendet, konnte aber nicht im Ordner „Gesendet“ abgelegt werden: %1</translation>
    </message>
    <message>
        <source>The mail was sent, but there is no Sent folder to keep it in.</source>
        <translation>Die Mail wurde gesendet, aber es gibt keinen Ordner „Gesendet“, in dem sie abgelegt werden kann.</translation>
    </message>
    <message>
        <source>The mail was sent and kept in the Sent folder, but its draft could not be removed: %1</source>
        <translation>Die Mail wurde gesendet und im Ordner „Gesendet“ abgelegt, ihr Entwurf konnte aber nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Still working; the window closes when it is done.</source>
        <translation>Noch in Arbeit; das Fenster schließt sich, sobald es fertig ist.</translation>
    </message>
</context>
<context>
    <name>Quillo::MailViewer</name>
    <message>
        <source>(no subject)</source>
        <translation>(kein Betreff)</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>An:</translation>
    </message>
    <message>
        <source>Cc:</source>
        <translation>Kopie:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>Attachments:</source>
        <translation>Anhänge:</translation>
    </message>
    <message>
        <source>(unnamed)</source>
        <translation>(ohne Namen)</translation>
    </message>
    <message>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
</context>
<context>
    <name>Quillo::QuilloService</name>
    <message>
        <source>Quillo</source>
        <translation>Quillo</translation>
    </message>
    <message>
        <source>Shows mails of the Corvel store and writes drafts</source>
        <translation>Zeigt Mails des Corvel-Speichers an und schreibt Entwürfe</translation>
    </message>
    <message>
        <source>Cannot register the object /Quillo on the session bus: %1</source>
        <translation>Das Objekt /Quillo kann nicht am Sitzungsbus angemeldet werden: %1</translation>
    </message>
    <message>
        <source>Unknown reply strategy %1: 0 to 3 are smart, author, list and all</source>
        <translation>Unbekannte Antwortstrategie %1: 0 bis 3 sind smart, author, list und all</translation>
    </message>
    <message>
        <source>Reply: %1</source>
        <translation>Antwort: %1</translation>
    </message>
    <message>
        <source>Forward: %1</source>
        <translation>Weiterleitung: %1</translation>
    </message>
    <message>
        <source>Edit: %1</source>
        <translation>Bearbeiten: %1</translation>
    </message>
</context>
<context>
    <name>QuilloDBusToolJobBase</name>
    <message>
        <source>Mail fetch failed: %1</source>
        <translation>Abrufen der Mail fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Mail %1 not found</source>
        <translation>Mail %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Item %1 is not a mail</source>
        <translation>Eintrag %1 ist keine Mail</translation>
    </message>
    <message>
        <source>Unable to start Quillo: %1</source>
        <translation>Quillo kann nicht gestartet werden: %1</translation>
    </message>
</context>
<context>
    <name>ReplyMailTool</name>
    <message>
        <source>Reply to Mail</source>
        <translation>Auf Mail antworten</translation>
    </message>
    <message>
        <source>Argument strategy must be one of: smart, author, list, all</source>
        <translation>Argument strategy muss einer dieser Werte sein: smart, author, list, all</translation>
    </message>
</context>
<context>
    <name>ReplyMailToolJob</name>
    <message>
        <source>Mail id must be a positive integer and reply strategy must be smart, author, list or all</source>
        <translation>Die Mail-ID muss eine positive ganze Zahl sein und die Antwortstrategie smart, author, list oder all</translation>
    </message>
    <message>
        <source>Unable to reply to mail %1: %2</source>
        <translation>Auf Mail %1 kann nicht geantwortet werden: %2</translation>
    </message>
    <message>
        <source>Reply composer opened in Quillo for mail %1</source>
        <translation>Antwort-Editor für Mail %1 in Quillo geöffnet</translation>
    </message>
    <message>
        <source>Unable to reply to mail %1: Quillo main window is not available</source>
        <translation>Auf Mail %1 kann nicht geantwortet werden: Das Hauptfenster von Quillo ist nicht verfügbar</translation>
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
    <name>SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Shows and changes the settings of the Corvel programs</source>
        <translation>Zeigt und ändert die Einstellungen der Corvel-Programme</translation>
    </message>
    <message>
        <source>Show only the settings module of this id</source>
        <translation>Nur das Einstellungsmodul mit dieser Kennung anzeigen</translation>
    </message>
    <message>
        <source>Give at most one module id.</source>
        <translation>Geben Sie höchstens eine Modulkennung an.</translation>
    </message>
    <message>
        <source>No settings module &quot;%1&quot; was found in %2</source>
        <translation>In %2 wurde kein Einstellungsmodul „%1“ gefunden</translation>
    </message>
    <message>
        <source>No settings modules were found in %1.</source>
        <translation>In %1 wurden keine Einstellungsmodule gefunden.</translation>
    </message>
    <message>
        <source>This settings module could not be loaded: %1</source>
        <translation>Dieses Einstellungsmodul konnte nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>Unsaved Changes</source>
        <translation>Nicht gespeicherte Änderungen</translation>
    </message>
    <message>
        <source>The settings of &quot;%1&quot; have been changed. Apply the changes or discard them?</source>
        <translation>Die Einstellungen von „%1“ wurden geändert. Sollen die Änderungen übernommen oder verworfen werden?</translation>
    </message>
</context>
<context>
    <name>TodoListTool</name>
    <message>
        <source>To-do List</source>
        <translation>Aufgabenliste</translation>
    </message>
    <message>
        <source>Argument include_completed must be a boolean</source>
        <translation>Das Argument include_completed muss ein Wahrheitswert sein</translation>
    </message>
</context>
<context>
    <name>TodoListToolJob</name>
    <message>
        <source>No to-do found</source>
        <translation>Keine Aufgabe gefunden</translation>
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
        <source>Argument %1 must be a string of at most %2 characters</source>
        <translation>Das Argument %1 muss eine Zeichenkette von höchstens %2 Zeichen sein</translation>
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
    <name>UpcomingBirthdaysTool</name>
    <message>
        <source>Upcoming Birthdays</source>
        <translation>Anstehende Geburtstage</translation>
    </message>
</context>
<context>
    <name>UpcomingBirthdaysToolJob</name>
    <message>
        <source>Number of days must be a positive integer</source>
        <translation>Die Anzahl der Tage muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Contact fetch failed: %1</source>
        <translation>Abrufen der Kontakte fehlgeschlagen: %1</translation>
    </message>
    <message numerus="yes">
        <source>No birthday in the next %n days</source>
        <translation>
            <numerusform>Kein Geburtstag am nächsten Tag</numerusform>
            <numerusform>Kein Geburtstag in den nächsten %n Tagen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UpdateContactTool</name>
    <message>
        <source>Update Contact</source>
        <translation>Kontakt aktualisieren</translation>
    </message>
    <message>
        <source>Argument emails must be an array of strings</source>
        <translation>Das Argument emails muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Argument phone_numbers must be an array of strings</source>
        <translation>Das Argument phone_numbers muss ein Array von Zeichenketten sein</translation>
    </message>
    <message>
        <source>Argument organization must be a string</source>
        <translation>Das Argument organization muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Argument note must be a string</source>
        <translation>Das Argument note muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Argument birthday must be a string</source>
        <translation>Das Argument birthday muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Invalid birthday &quot;%1&quot;, expected format is YYYY-MM-DD</source>
        <translation>Ungültiger Geburtstag „%1“, erwartet wird das Format JJJJ-MM-TT</translation>
    </message>
    <message>
        <source>No field to update</source>
        <translation>Kein Feld zum Aktualisieren</translation>
    </message>
</context>
<context>
    <name>UpdateContactToolJob</name>
    <message>
        <source>No field to update</source>
        <translation>Kein Feld zum Aktualisieren</translation>
    </message>
    <message>
        <source>Contact id must be a positive integer</source>
        <translation>Die Kontaktkennung muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Contact fetch failed: %1</source>
        <translation>Abrufen der Kontakte fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Contact modification failed: %1</source>
        <translation>Ändern des Kontakts fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Contact &quot;%1&quot; updated (item id: %2)</source>
        <translation>Kontakt „%1“ aktualisiert (Eintragskennung: %2)</translation>
    </message>
</context>
<context>
    <name>UpdateIncidenceTool</name>
    <message>
        <source>Update Incidence</source>
        <translation>Kalendereintrag ändern</translation>
    </message>
    <message>
        <source>Argument description must be a string</source>
        <translation>Das Argument description muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Argument location must be a string</source>
        <translation>Das Argument location muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Arguments start and end must both be dates or both be date-times</source>
        <translation>Die Argumente start und end müssen beide Datumsangaben oder beide Datums-/Zeitangaben sein</translation>
    </message>
    <message>
        <source>Argument due must be a string</source>
        <translation>Das Argument due muss eine Zeichenkette sein</translation>
    </message>
    <message>
        <source>Arguments start and due must both be dates or both be date-times</source>
        <translation>Die Argumente start und due müssen beide Datumsangaben oder beide Datums-/Zeitangaben sein</translation>
    </message>
    <message>
        <source>Argument priority must be an integer between %1 and %2</source>
        <translation>Das Argument priority muss eine ganze Zahl zwischen %1 und %2 sein</translation>
    </message>
    <message>
        <source>Argument completed must be a boolean</source>
        <translation>Das Argument completed muss ein Wahrheitswert sein</translation>
    </message>
    <message>
        <source>No field to update</source>
        <translation>Kein Feld zum Ändern</translation>
    </message>
</context>
<context>
    <name>UpdateIncidenceToolJob</name>
    <message>
        <source>Argument end must be a date for an all-day event</source>
        <translation>Das Argument end muss für einen ganztägigen Termin ein Datum sein</translation>
    </message>
    <message>
        <source>Argument end must be a date-time for a timed event</source>
        <translation>Das Argument end muss für einen Termin mit Uhrzeit eine Datums-/Zeitangabe sein</translation>
    </message>
    <message>
        <source>Argument end must not be before start</source>
        <translation>Das Argument end darf nicht vor start liegen</translation>
    </message>
    <message>
        <source>Start and due dates of a to-do must both be dates or both be date-times</source>
        <translation>Beginn und Fälligkeit einer Aufgabe müssen beide Datumsangaben oder beide Datums-/Zeitangaben sein</translation>
    </message>
    <message>
        <source>Due date must not be before start</source>
        <translation>Die Fälligkeit darf nicht vor dem Beginn liegen</translation>
    </message>
    <message>
        <source>No field to update</source>
        <translation>Kein Feld zum Ändern</translation>
    </message>
    <message>
        <source>Incidence id must be a positive integer</source>
        <translation>Die Kennung des Kalendereintrags muss eine positive ganze Zahl sein</translation>
    </message>
    <message>
        <source>Argument end is only valid for events</source>
        <translation>Das Argument end gilt nur für Termine</translation>
    </message>
    <message>
        <source>Arguments due, priority and completed are only valid for to-dos</source>
        <translation>Die Argumente due, priority und completed gelten nur für Aufgaben</translation>
    </message>
    <message>
        <source>Incidence fetch failed: %1</source>
        <translation>Abruf des Kalendereintrags fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Incidence %1 not found</source>
        <translation>Kalendereintrag %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Item %1 is not an event, a to-do or a journal entry</source>
        <translation>Eintrag %1 ist weder ein Termin noch eine Aufgabe noch ein Journaleintrag</translation>
    </message>
    <message>
        <source>Incidence modification failed: %1</source>
        <translation>Ändern des Kalendereintrags fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Event &quot;%1&quot; updated (item id: %2)</source>
        <translation>Termin „%1“ geändert (Eintrags-ID: %2)</translation>
    </message>
    <message>
        <source>To-do &quot;%1&quot; updated (item id: %2)</source>
        <translation>Aufgabe „%1“ geändert (Eintrags-ID: %2)</translation>
    </message>
    <message>
        <source>Journal entry &quot;%1&quot; updated (item id: %2)</source>
        <translation>Journaleintrag „%1“ geändert (Eintrags-ID: %2)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; updated (item id: %2)</source>
        <translation>„%1“ geändert (Eintrags-ID: %2)</translation>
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
    <message>
        <source>Cannot write the access token to %1</source>
        <translation>Das Zugriffstoken kann nicht nach %1 geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot write the access token to %1: %2</source>
        <translation>Das Zugriffstoken kann nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Make a new access token that clients must send, write it to a file only you can read and print that file&apos;s path.</source>
        <comment>@info:shell</comment>
        <translation>Ein neues Zugriffstoken erzeugen, das Clients senden müssen, es in eine nur für Sie lesbare Datei schreiben und deren Pfad ausgeben.</translation>
    </message>
</context>
</TS>
