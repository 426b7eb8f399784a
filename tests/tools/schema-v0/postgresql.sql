-- Cardine schema for PostgreSQL.
-- Ids are assigned by the program (highest plus one), never by the engine.

CREATE TABLE promoteur_types (
    id INTEGER PRIMARY KEY,
    nom TEXT
);

CREATE TABLE promoteurs (
    id INTEGER PRIMARY KEY,
    nom TEXT,
    promoteur_type_id INTEGER,
    commentaire TEXT,
    region TEXT,
    rue TEXT,
    code_postal TEXT,
    ville TEXT,
    pays TEXT,
    telephone TEXT,
    fax TEXT,
    email TEXT,
    website TEXT
);

CREATE TABLE phases (
    id INTEGER PRIMARY KEY,
    nom TEXT
);

CREATE TABLE type_essaies (
    id INTEGER PRIMARY KEY,
    nom TEXT
);

CREATE TABLE thematiques (
    id INTEGER PRIMARY KEY,
    cnu TEXT,
    nom TEXT
);

CREATE TABLE protocoles (
    id INTEGER PRIMARY KEY,
    nom TEXT,
    code TEXT,
    titre TEXT,
    numero_eudract TEXT,
    numero_chu TEXT,
    etat TEXT,
    promoteur_id INTEGER,
    phase_id INTEGER,
    type_essaie_id INTEGER,
    commentaire TEXT,
    duree_inclusion INTEGER,
    duree_suivi INTEGER,
    duree_total INTEGER,
    thematique TEXT,
    lien TEXT
);

CREATE TABLE etablissements (
    id INTEGER PRIMARY KEY,
    nom TEXT,
    adresse TEXT
);

CREATE TABLE reseaux (
    id INTEGER PRIMARY KEY,
    nom TEXT
);

CREATE TABLE centres (
    id INTEGER PRIMARY KEY,
    numero TEXT,
    etat TEXT,
    protocole_id INTEGER,
    etablissement_id INTEGER,
    reseau_id INTEGER,
    date_signature DATE,
    date_selection DATE,
    date_ouverture DATE,
    commentaire TEXT,
    nb_patient_prevu INTEGER,
    date_reelle_fermeture DATE
);

CREATE TABLE patients (
    id INTEGER PRIMARY KEY,
    centre_id INTEGER,
    numero TEXT,
    status INTEGER
);

CREATE TABLE annuaires (
    id INTEGER PRIMARY KEY,
    nom TEXT,
    prenom TEXT,
    adresse TEXT,
    code_postal TEXT,
    ville TEXT,
    pays TEXT,
    telephone TEXT,
    telephone2 TEXT,
    poste TEXT,
    fax TEXT,
    email TEXT
);

CREATE TABLE annuaires_centres (
    id INTEGER PRIMARY KEY,
    centre_id INTEGER,
    annuaire_id INTEGER
);

CREATE TABLE utilisateurs (
    id INTEGER PRIMARY KEY,
    pseudo TEXT,
    annuaire_id INTEGER
);

CREATE TABLE table_monitors (
    id INTEGER PRIMARY KEY,
    table_nom VARCHAR(64),
    table_id VARCHAR(64),
    utilisateur_id INTEGER
);

CREATE TABLE fields (
    table_name VARCHAR(64),
    field_name VARCHAR(64),
    field_id VARCHAR(64),
    state INTEGER
);

-- Completion lookups group fields by record; the index also covers state.
CREATE INDEX fields_record_idx ON fields (table_name, field_id, state);
CREATE INDEX table_monitors_lookup_idx ON table_monitors (table_nom, utilisateur_id, table_id);
