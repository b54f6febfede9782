-- The layout of rw.mdb. The build makes the empty database beside the program from this file.
-- Text columns compare without regard to case; SQLite names are case-insensitive anyway. Group
-- names are the exception where it matters: see the key on tblMaster.
PRAGMA journal_mode = WAL;
-- The layout's number (kLayoutVersion in DatabaseUpgrade.h); files of an earlier number are
-- brought up to it when they are opened.
PRAGMA user_version = 4;

-- One row per news server, with its fifteen group-list slots, and how it is reached: its port,
-- its connection security ("None", "STARTTLS" or "TLS") and the SHA-256 fingerprint of the
-- certificate the user chose to trust for it when that did not verify (no value when none), and
-- the number of connections a posting run opens to it together (1 to 50).
CREATE TABLE tblServers (
    ServerID INTEGER PRIMARY KEY AUTOINCREMENT,
    Description TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    Username TEXT COLLATE NOCASE,
    Password TEXT,
    Email TEXT COLLATE NOCASE,
    List1Name TEXT COLLATE NOCASE,
    List1Email TEXT COLLATE NOCASE,
    List1Count INTEGER,
    List2Name TEXT COLLATE NOCASE,
    List2Email TEXT COLLATE NOCASE,
    List2Count INTEGER,
    List3Name TEXT COLLATE NOCASE,
    List3Email TEXT COLLATE NOCASE,
    List3Count INTEGER,
    List4Name TEXT COLLATE NOCASE,
    List4Email TEXT COLLATE NOCASE,
    List4Count INTEGER,
    List5Name TEXT COLLATE NOCASE,
    List5Email TEXT COLLATE NOCASE,
    List5Count INTEGER,
    List6Name TEXT COLLATE NOCASE,
    List6Email TEXT COLLATE NOCASE,
    List6Count INTEGER,
    List7Name TEXT COLLATE NOCASE,
    List7Email TEXT COLLATE NOCASE,
    List7Count INTEGER,
    List8Name TEXT COLLATE NOCASE,
    List8Email TEXT COLLATE NOCASE,
    List8Count INTEGER,
    List9Name TEXT COLLATE NOCASE,
    List9Email TEXT COLLATE NOCASE,
    List9Count INTEGER,
    List10Name TEXT COLLATE NOCASE,
    List10Email TEXT COLLATE NOCASE,
    List10Count INTEGER,
    List11Name TEXT COLLATE NOCASE,
    List11Email TEXT COLLATE NOCASE,
    List11Count INTEGER,
    List12Name TEXT COLLATE NOCASE,
    List12Email TEXT COLLATE NOCASE,
    List12Count INTEGER,
    List13Name TEXT COLLATE NOCASE,
    List13Email TEXT COLLATE NOCASE,
    List13Count INTEGER,
    List14Name TEXT COLLATE NOCASE,
    List14Email TEXT COLLATE NOCASE,
    List14Count INTEGER,
    List15Name TEXT COLLATE NOCASE,
    List15Email TEXT COLLATE NOCASE,
    List15Count INTEGER,
    Port INTEGER NOT NULL DEFAULT 119,
    Security TEXT NOT NULL DEFAULT 'None' COLLATE NOCASE,
    TrustedCertificate TEXT,
    Connections INTEGER NOT NULL DEFAULT 1
);

-- One row per newsgroup of one server; ListN is "Y" when the group is in the list of slot N.
-- Details holds the name exactly as the server listed it: text when it is valid UTF-8, else a
-- blob of its bytes. NameKey is the name case-folded (a blob's bytes read as Latin-1), as UTF-8
-- text; it has no value when the name is its own folded form, as most names are.
CREATE TABLE tblMaster (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Details TEXT NOT NULL COLLATE NOCASE,
    ServerID INTEGER NOT NULL,
    List1 TEXT COLLATE NOCASE,
    List2 TEXT COLLATE NOCASE,
    List3 TEXT COLLATE NOCASE,
    List4 TEXT COLLATE NOCASE,
    List5 TEXT COLLATE NOCASE,
    List6 TEXT COLLATE NOCASE,
    List7 TEXT COLLATE NOCASE,
    List8 TEXT COLLATE NOCASE,
    List9 TEXT COLLATE NOCASE,
    List10 TEXT COLLATE NOCASE,
    List11 TEXT COLLATE NOCASE,
    List12 TEXT COLLATE NOCASE,
    List13 TEXT COLLATE NOCASE,
    List14 TEXT COLLATE NOCASE,
    List15 TEXT COLLATE NOCASE,
    NameKey TEXT
);

-- A group is stored once per server; the index also serves every per-server query. Group names
-- are case-sensitive (alt.Case.test and alt.case.test are two groups), so the key compares them
-- exactly rather than by the column's NOCASE.
CREATE UNIQUE INDEX ixMasterServerDetails ON tblMaster (ServerID, Details COLLATE BINARY);

-- The selection grid's name order: the folded name, the exact bytes breaking ties. Only SQLite's
-- own functions are in it, so any SQLite program can read and change the file.
CREATE INDEX ixMasterServerNameKey ON tblMaster
    (ServerID, coalesce(NameKey, Details) COLLATE BINARY, Details COLLATE BINARY);

-- Its presence marks a database of the current layout.
CREATE TABLE tblListMain (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Version TEXT
);
INSERT INTO tblListMain (Version) VALUES ('3.20');
